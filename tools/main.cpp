// velotunnel-tools: the content pipeline's command-line front end. See tools/README.md.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/CommandTable.h"
#include "tools/ToolCommands.h"

int main(int argc, char** argv) {
  using namespace vt::tools;
  const std::string first = argc < 2 ? "" : argv[1];
  if (first.empty() || first == "--help" || first == "help" || first == "-h") {
    ToolCommands::Usage(first.empty() ? stderr : stdout);
    return first.empty() ? 2 : 0;
  }
  if (first == "--version") {
    std::printf("velotunnel-tools %s\n", VT_VERSION);
    return 0;
  }
  const CommandInfo* command = FindCommand(first);
  if (!command) {
    std::fprintf(stderr, "velotunnel-tools: unknown sub-command \"%s\"\n", first.c_str());
    ToolCommands::Usage();
    return 2;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  // Help wins over everything else on the line, so `serve --port 1 --help` explains rather
  // than starts serving.
  for (const std::string& arg : args)
    if (arg == "--help" || arg == "-h") {
      PrintCommandHelp(*command, stdout);
      return 0;
    }
  return command->run(args);
}
