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

// Passes every message on to `inner` and notes that one went through, for a
// caller that must know whether the step it ran said anything.
class WatchedSink : public MessageSink {
 public:
  explicit WatchedSink(MessageSink& inner) : inner_(inner) {}
  void Show(std::string_view utf8_text) override {
    shown_ = true;
    inner_.Show(utf8_text);
  }
  bool shown() const { return shown_; }

 private:
  MessageSink& inner_;
  bool shown_ = false;
};

}  // namespace sysid

#endif  // SYSID_KIT_MESSAGE_SINK_H_
