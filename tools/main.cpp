// velotunnel-tools: the content pipeline's command-line front end. See tools/README.md.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/ToolCommands.h"

// Dispatches the first argument to one ToolCommands function and hands that function's status back
// as the exit code. Help requests, a missing sub-command and an unknown name are answered here.
int main(int argc, char** argv) {
  using vt::tools::ToolCommands;
  // The count is tested first because argv[1] is a null pointer when no argument was given, and
  // strcmp must not read it.
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0 ||
      std::strcmp(argv[1], "-h") == 0) {
    ToolCommands::Usage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  std::string cmd = argv[1];
  // With argc 2 this range is empty.
  std::vector<std::string> args(argv + 2, argv + argc);
  if (cmd == "synth") return ToolCommands::Synth(args);
  if (cmd == "chart") return ToolCommands::Chart(args);
  if (cmd == "beats") return ToolCommands::Beats(args);
  if (cmd == "pack") return ToolCommands::Pack(args);
  if (cmd == "lint") return ToolCommands::Lint(args);
  if (cmd == "import") return ToolCommands::Import(args);
  if (cmd == "serve") return ToolCommands::Serve(args);
  if (cmd == "demo-catalog") return ToolCommands::DemoCatalog(args);
  if (cmd == "promo") return ToolCommands::Promo(args);
  std::fprintf(stderr, "velotunnel-tools: unknown sub-command \"%s\"\n", cmd.c_str());
  ToolCommands::Usage();
  return 2;
}
