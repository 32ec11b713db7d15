// FMessageCapture: holds back what PrintMessage prints on one thread, to be printed later.
#pragma once

#include <string>

// For its life, PrintMessage on the constructing thread adds its text here instead of printing
// it, so that files handled side by side can print their messages in the order of the walk.
// Other threads print as before. Scopes do not nest.
class FMessageCapture {
 public:
  FMessageCapture();
  ~FMessageCapture();
  FMessageCapture(const FMessageCapture&) = delete;
  FMessageCapture& operator=(const FMessageCapture&) = delete;

  // What was printed so far, taken out of the capture.
  std::string Take();

 private:
  std::string Text;
};
