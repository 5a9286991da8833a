// FilePicker: the device's own way of picking a file, for where a player cannot type a path or
// drop a file on a window (a phone's page: the browser's file picker). Available() tells whether
// this build has one; Open() shows it, and each file picked arrives in a later frame as a file
// dropped on the window (Input::droppedFiles), so whoever takes drops takes picks too. The
// desktop build has none: it takes drops and typed paths. Main thread.
#pragma once

#include <string>

namespace vt {

class FilePicker {
 public:
  static bool Available();
  // accept: the kinds of file offered, as a browser names them ("audio/*").
  static void Open(const std::string& accept);
  // The game is done with a file that came in as a drop: a picked file's copy is let go (a page
  // holds it in memory); any other path is left alone.
  static void Release(const std::string& path);
};

}  // namespace vt
