// File: file_size_limit.h
//
// For tests of writers that must leave the last good file when a write
// fails: a limit on the size of any file this process writes, as a full disk
// would set one, whoever runs the test (root included).

#ifndef SYSID_TOOLS_RESULTS_TESTING_FILE_SIZE_LIMIT_H_
#define SYSID_TOOLS_RESULTS_TESTING_FILE_SIZE_LIMIT_H_

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace sysid::results::testing {

// While it lives, a write beyond `bytes` into any file fails (EFBIG) instead
// of stopping the process (SIGXFSZ is ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

}  // namespace sysid::results::testing

#endif  // SYSID_TOOLS_RESULTS_TESTING_FILE_SIZE_LIMIT_H_
