// ToolCommands: the sub-commands of velotunnel-tools, one function each, taking the arguments
// after the sub-command's name and returning the process exit status (0 ok, 1 failed, 2 usage).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vt::tools {

class ToolCommands {
 public:
  using Args = std::vector<std::string>;
  static int Synth(const Args& args);
  static int Chart(const Args& args);
  static int Beats(const Args& args);
  static int Pack(const Args& args);
  static int Lint(const Args& args);
  static int Import(const Args& args);
  static int Serve(const Args& args);
  static int DemoCatalog(const Args& args);
  static int Promo(const Args& args);
  // The command list: on stdout when asked for (--help), on stderr after a usage error.
  static void Usage(std::FILE* to = stderr);
};

}  // namespace vt::tools
