// File: run_error.h
//
// The failure that ends a console program's run.

#ifndef SYSID_KIT_RUN_ERROR_H_
#define SYSID_KIT_RUN_ERROR_H_

#include <stdexcept>

namespace sysid {

// A failure that ends a console program with one line on standard error and
// exit status 1. The message is UTF-8 and names the file.
class RunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace sysid

#endif  // SYSID_KIT_RUN_ERROR_H_
