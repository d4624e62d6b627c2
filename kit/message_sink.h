// File: message_sink.h
//
// Where the kit's generators and the dialog programs' runs report a message
// that a person must see: the dialogs show it in a message box owned by the
// dialog, the windowless runs write it to standard error, tests record it.

#ifndef SYSID_KIT_MESSAGE_SINK_H_
#define SYSID_KIT_MESSAGE_SINK_H_

#include <string_view>

namespace sysid {

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void Show(std::string_view utf8_text) = 0;
};

}  // namespace sysid

#endif  // SYSID_KIT_MESSAGE_SINK_H_
