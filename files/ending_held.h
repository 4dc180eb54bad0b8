// Holds back what would end the program and remove the files of saves in progress (a
// termination signal, a console event) while several files take their targets' places.
#pragma once

namespace vantrel {

// While one lives, nothing that ends the program runs, on any thread: what comes meanwhile
// waits until it is gone. held() is false when the program is ending already, and nothing may
// then be put in place. Each system implements it beside its temporary files.
class EndingHeld {
 public:
  EndingHeld();
  ~EndingHeld();
  EndingHeld(const EndingHeld&) = delete;
  EndingHeld& operator=(const EndingHeld&) = delete;

  bool held() const { return held_; }

 private:
  bool held_;
};

}  // namespace vantrel
