// CommandTable: see CommandTable.h.
#include "tools/CommandTable.h"

#include <algorithm>
#include <string>

#include "tools/ToolCommands.h"

namespace vt::tools {

// Keeps the command-line tool's commands in one table, finds a command by name and prints its
// help. Each entry joins the command's name, usage text, summary and options to the ToolCommands
// function that carries it out. FindCommand searches the table that Commands returns, and
// PrintCommandHelp formats whichever entry it is given, so a new entry can be found and its help
// printed without changes to either function. The table is constant and shared by all callers.
const std::vector<CommandInfo>& Commands() {
  // The table is built on the first call and lives until the program ends, so references and
  // pointers to its entries stay valid. Options are printed in the order they have here. An option
  // with nullptr in its second place is a plain switch, and one with text there takes a value of
  // that kind. Defaults named in the help, such as port 8080, are only words in these strings:
  // editing them changes what is printed and nothing else in this table.
  static const std::vector<CommandInfo> table = {
      {"synth",
       "--demo N -o OUT.ogg [--seconds S] [--quality Q] [--quiet]\n"
       "       velotunnel-tools synth --click BPM --seconds S -o OUT.(ogg|wav|flac|mp3) "
       "[--first T]\n"
       "       velotunnel-tools synth --list",
       "Renders demo song N (0-based, in catalog order) or a metronome; the output format\n"
       "follows the file's extension. The same command always gives the same bytes.",
       {{"demo", "N", "the demo song to render (--list shows them)"},
        {"click", "BPM", "a click track at this tempo (30 to 300) instead of a song"},
        {"seconds", "S", "the length: a shorter arrangement of a song, or the click track's"},
        {"out", "FILE", "the audio file to write (-o for short)"},
        {"quality", "Q", "Ogg Vorbis quality, 0 to 1 (default 0.4)"},
        {"first", "T", "the first click at T seconds (default 0.5)"},
        {"list", nullptr, "list the demo songs: number, title, artist, style, tempo, key, tag"},
        {"quiet", nullptr, "no progress lines"}},
       ToolCommands::Synth},
      {"chart",
       "IN -o OUT.json [--difficulty easy|normal|hard] [--seed N] [--sections] [--quiet]",
       "Makes a note chart on the beats of any audio file (Ogg Vorbis, MP3, FLAC, WAV) and\n"
       "prints its facts (timesong, sizeball, entries, bpm) on standard output.",
       {{"out", "FILE", "the chart to write (-o for short)"},
        {"difficulty", "D", "easy, normal (default) or hard"},
        {"seed", "N", "the seed of the pattern choices (default 1)"},
        {"sections", nullptr, "list the song's sections with their loudness"},
        {"quiet", nullptr, "no progress lines"}},
       ToolCommands::Chart},
      {"beats",
       "IN [--quiet]",
       "Prints the beat grid a chart is built on: a facts line (bpm, beats, bars, metre,\n"
       "tempo), then one line per beat: its time, the tempo to the next beat, bar.beat.",
       {{"quiet", nullptr, "no progress lines"}},
       ToolCommands::Beats},
      {"pack",
       "--id N --song FILE --chart FILE -o OUT",
       "Packs a song and its chart into the level file of level N, after checking that the\n"
       "song decodes and the chart has no errors.",
       {{"id", "N", "the level id (the song's position in the catalog)"},
        {"song", "FILE", "the song (Ogg Vorbis or MP3)"},
        {"chart", "FILE", "the note chart"},
        {"out", "FILE", "the level file to write, datalevel_N (-o for short)"}},
       ToolCommands::Pack},
      {"lint",
       "PATH... [--kind catalog|chart|level] [--id N] [--assets DIR] [--content DIR] "
       "[--full] [--quiet]",
       "Checks catalogs, charts, level files or whole folders with the game's own readers and\n"
       "stricter rules; prints one line per finding. Exit status 1 when there are errors.",
       {{"kind", "K", "read every PATH as a catalog, chart or level (default: guessed)"},
        {"id", "N", "the level id a level file must carry"},
        {"assets", "DIR", "with a catalog: the app's assets, checked against it"},
        {"content", "DIR", "with a catalog: the content folder, checked against it"},
        {"full", nullptr, "decode every song completely, not only its start"},
        {"quiet", nullptr, "print errors only, no warnings"}},
       ToolCommands::Lint},
      {"import",
       "FILE [--data-dir DIR] [--title T] [--artist A] [--status 0|1|2]\n"
       "       [--difficulty D] [--seed N] [--quiet]\n"
       "       velotunnel-tools import FILE --content DIR --catalog FILE [--assets DIR] [...]",
       "Turns an audio file (Ogg Vorbis, MP3, FLAC or WAV, 20 s or longer) into a song you can\n"
       "play: a note chart is made from its beats and a level file is packed.\n"
       "By default the song goes to your own songs, the game's MY SONGS, in the data folder's\n"
       "songs/ (the same library a file dropped on the game's window goes to); the game lists\n"
       "them after its own songs, unlocked. With --content and --catalog it goes into a\n"
       "server's content folder and catalog instead. A file that is missing, a folder,\n"
       "unreadable, not audio, too short or already imported (the same audio bytes) is refused\n"
       "with the reason, and nothing is changed.",
       {{"data-dir", "DIR",
         "the game's data folder, as for the game (default $XDG_DATA_HOME/velotunnel, else\n"
         "~/.local/share/velotunnel); the songs go to DIR/songs"},
        {"content", "DIR", "a server's content folder: datalevel_N goes there (N = the position)"},
        {"catalog", "FILE", "the server catalog the song is appended to"},
        {"assets", "DIR", "receives level_0.json and song_0.ogg when the catalog is empty"},
        {"title", "T", "the title when the file has no tags (else the file name)"},
        {"artist", "A", "the artist when the file has no tags (else \"Unknown artist\")"},
        {"status", "0|1|2", "the song's tag: none, new (default), hot"},
        {"difficulty", "D", "easy, normal (default) or hard"},
        {"seed", "N", "the seed of the chart's pattern choices (default 1)"},
        {"quiet", nullptr, "no progress lines"}},
       ToolCommands::Import},
      {"serve",
       "[DIR] [--dir DIR] [--port N] [--bind ADDR] [--web WEBDIR]",
       "Serves a content folder over HTTP, on loopback unless told otherwise, until interrupted;\n"
       "prints the address on standard output.",
       {{"dir", "DIR", "the content folder (default: DIR given alone, else the current folder)"},
        {"port", "N", "the port, 0 for any free one (default 8080)"},
        {"bind", "ADDR", "the address to listen on (default 127.0.0.1)"},
        {"web", "WEBDIR", "also serve the browser build from the same origin"}},
       ToolCommands::Serve},
      {"demo-catalog",
       "-o catalog.json CHART0 CHART1 ...",
       "Writes the demo songs' catalog from their charts, in level order (used by the build).",
       {{"out", "FILE", "the catalog to write (-o for short)"}},
       ToolCommands::DemoCatalog},
      {"promo",
       "--out DIR [--caption TEXT] [--package ID]",
       "Writes the cross-promotion's logo and caption, ad_logo.png and ad_content.txt (used by\n"
       "the build).",
       {{"out", "DIR", "the folder to write them to (-o for short)"},
        {"caption", "TEXT", "the caption (default \"Try our puzzle game!\")"},
        {"package", "ID", "the promoted game's store package id"}},
       ToolCommands::Promo},
  };
  return table;
}

// Matches the whole name, with case counting, so a shortened name such as "synt" is not found. An
// unknown or empty name gives nullptr, which a caller must test before using the result. The
// pointer refers to the shared table and must not be freed.
const CommandInfo* FindCommand(std::string_view name) {
  // The loop variable has to be a reference: its address is returned, and the address of a copy
  // would be dead once the loop moved on.
  for (const CommandInfo& c : Commands())
    if (name == c.name) return &c;
  return nullptr;
}

void PrintCommandHelp(const CommandInfo& c, std::FILE* to) {
  // The texts are passed as arguments and not as the format, so a percent sign in one would print
  // as it is. Further lines of a synopsis carry their own seven leading spaces, the width of
  // "usage: ", to line up with the first; this call adds no indent to them.
  std::fprintf(to, "usage: velotunnel-tools %s %s\n%s\n\noptions:\n", c.name, c.synopsis,
               c.summary);
  for (const CommandOption& o : c.options) {
    // Only the value may be null, and a switch then shows its name alone. The name and the help
    // text are turned into strings without a test, so each option must supply both.
    std::string left = std::string("--") + o.name + (o.value ? std::string(" ") + o.value : "");
    // Pads the left column to 20 characters but never cuts it: "--demo N" has 8 and is filled up
    // to 20, while one of 25 would grow to 26, keeping a space before the help. The type is
    // spelled out because std::max needs both arguments to be of one type.
    left.resize(std::max<std::size_t>(left.size() + 1, 20), ' ');
    // Continuation lines of a long help text line up under its first line.
    std::string help = o.help;
    // The indent is the left column plus the two spaces the print below puts before it, so 22 for
    // a column of 20. The search resumes just after the line break it handled, passes over the
    // spaces now inserted there and stops at the next break, so each one is indented once.
    for (std::size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
      help.insert(at + 1, std::string(left.size() + 2, ' '));
    std::fprintf(to, "  %s%s\n", left.c_str(), help.c_str());
  }
  // No command lists --help among its options, so it is added here for all of them. The width of
  // 19 and the space that follows make the same 20-character column as above.
  std::fprintf(to, "  %-19s this text\n", "--help");
}

}  // namespace vt::tools
