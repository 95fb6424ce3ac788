// main.cpp - the orvanta program: the IDE host in a process, and the sample workspace.
#include <qxhost/host.h>
#include <qxsys190/ide_messages.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <vector>
#include <filesystem>
#include <string>

#include "sample_workspace.h"
#include "browse_command.h"
#include "painter_command.h"
#include "objects_command.h"
#include "dialog_answers.h"
#include "exit_codes.h"
#include "scc_server_command.h"
#include "sample_scc_settings.h"

namespace {

// The adjacent literals join into one string that main prints with fputs, not printf, so a percent
// sign added here would need no doubling. The command forms, exit codes and answer steps are
// written out by hand: a change to RunCommand's argument checks or to exit_codes.h has to be
// repeated here.
constexpr char kHelp[] =
    "Usage: orvanta [WORKSPACE.qxw]\n"
    "       orvanta sample DIR [--scc SERVER --user NAME]\n"
    "       orvanta browse PATH [TREEPATH]\n"
    "       orvanta painter WORKSPACE [--select TREEPATH] [--command N]... [--answer TEXT]...\n"
    "       orvanta objects WORKSPACE [TAB [CLASS [HEADING]]] [--rtf FILE]\n"
    "       orvanta scc-server DIR --user NAME[:PASSWORD]... --project NAME\n"
    "       orvanta --help\n"
    "\n"
    "Runs the Orvanta IDE host: the IDE context, its services and the frame window, in this process.\n"
    "With a workspace file, opens it and lists its targets and their libraries; problems of the files\n"
    "go to the output window, which is printed.\n"
    "\n"
    "  sample DIR   writes a sample workspace into DIR: sample.qxw, the target app.qxt and the\n"
    "               libraries app.qxl and shared.qxl, which hold entries of every kind (application,\n"
    "               window, menu, user object, function, structure, Gridlet, query, pipeline,\n"
    "               project, proxy) with source, comments and compiled parts, and orders.qxm,\n"
    "               the metadata of a .NET assembly that the target references. Nothing is\n"
    "               written when any of those files exists already.\n"
    "               It also writes sample.gtp, a Gridlet project of app.qxl and shared.qxl.\n"
    "               With --scc and --user, the workspace's source-control settings name the\n"
    "               folder server SERVER (made by scc-server with --project sample) and the user.\n"
    "  browse PATH [TREEPATH]\n"
    "               shows PATH in a tree browser and a list browser over the painter's providers:\n"
    "               a .qxw file as the open workspace, a .gtp file as the open project (in project\n"
    "               mode), anything else as the file provider's item. TREEPATH names nodes to expand,\n"
    "               \"/\" between them (a node's label, or the file name in it with or without\n"
    "               extension, in any case); the last one is shown in the list. Prints both browsers;\n"
    "               exits 1 when PATH or a node is not found.\n"
    "  painter WORKSPACE [--select TREEPATH] [--command N]... [--answer TEXT]...\n"
    "               opens the library painter on WORKSPACE as the IDE does, with the layout it kept\n"
    "               (a new user's default the first time), runs each command number N in order,\n"
    "               closes it keeping the layout, and prints the layout and the painter's window.\n"
    "               With --select, the painter is the IDE's workspace view (a tree rooted at the\n"
    "               workspace) and TREEPATH names a node as for browse (its first part may name the\n"
    "               workspace); each command is the entry of that node's context menu that carries\n"
    "               it (source control's too), else the painter's own. Waits for the source-control\n"
    "               engine's work to end. Exits 1 when the node is not found.\n"
  "  objects WORKSPACE [TAB [CLASS [HEADING]]]\n"
    "               opens the object Browser on WORKSPACE as the IDE does, selects the tab TAB (its\n"
    "               label, in any case), the class CLASS in the left pane and opens the right pane's\n"
    "               HEADING (\"Functions\", ...). Prints the tab and target, the left pane's lines\n"
    "               (\"Classes:\"), for a class the right pane's lines (\"Members:\"), the legend and\n"
    "               the item count; exits 1 when the tab, class or heading is not found.\n"
    "               With --rtf FILE it also writes what the Browser shows as its rich-text\n"
    "               document (\"Document...\") to FILE.\n"
    "  scc-server DIR\n"
    "               makes DIR a server folder for the SCC provider sccprovider.so: its users (each\n"
    "               --user, with an optional password), the project, and the settings file DIR/config\n"
    "               (multiple-checkout=0|1, case-sensitive=0|1); then registers the provider in the\n"
    "               IDE's registry as \"SCC Folder Server\". Its aux project path is DIR.\n"
    "  --help       shows this text.\n"
    "\n"
    "Every window a command opens, at any moment, is printed and answered by the next --answer TEXT\n"
    "(any command takes them), else by a line read from the terminal, else it is cancelled. An answer is\n"
    "steps separated by \";\" (\";;\" for a \";\" of a text): LABEL=TEXT fills the field LABEL names,\n"
    "+LABEL ticks and -LABEL clears a check box, option or file row, LABEL presses a button; a file dialog\n"
    "takes file names, a folder picker a folder (\"/...\" is a host path); Cancel cancels. A window still\n"
    "open a few seconds after its answer takes the next one, or is cancelled. Output-window lines are\n"
    "printed as they are written, after their tab (\"[Search] ...\").\n"
    "\n"
    "Exit codes: 0 done; 1 not found, not opened, or a window cancelled for want of an answer; 2 usage;\n"
    "3 the work failed as the IDE shows it (compile errors, a failed build, a failed Git or SVN task).\n"
    "\n"
    "The profile and settings live in $ORVANTA_HOME (default ~/.local/share/orvanta).\n";

// A path given on the command line, as the IDE sees it.
std::u16string WindowsPathOf(const char* argument) {
  // With an error_code, absolute() reports failure by returning an empty path instead of throwing
  // out of the command.
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(argument, error);
  // Normalizing works on the text alone, so the file need not exist yet, as with a sample folder
  // or an RTF document. Run in /home/work, "../a/x.qxw" becomes "/home/a/x.qxw". Callers take an
  // empty result to mean that no drive covers the path.
  return platform::FromHostPath(absolute.lexically_normal().string());
}

int ShowWorkspace(qxhost::IdeHost& host, const std::u16string& path) {
  // A problem goes to the output window, which the program prints: it is not printed again.
  if (!host.OpenWorkspace(path).empty()) return 1;
  // The definitions are read from the files into locals just for this listing; the host keeps its
  // own state of the open workspace.
  qxhost::WorkspaceDefinition workspace;
  qxhost::ReadWorkspaceFile(path, workspace);
  auto shown = [](const std::u16string& file) { return text::ToUtf8(qxhost::ShownPath(file)); };
  std::printf("Workspace %s\n", shown(path).c_str());
  for (const auto& targetPath : workspace.targets) {
    qxhost::TargetDefinition target;
    // A non-empty result is a problem text. Such a target is left out of the listing and the loop
    // goes on, so one bad file does not hide the targets after it.
    if (!qxhost::ReadTargetFile(targetPath, target).empty()) continue;
    std::printf("  Target %s (application %s in %s)\n", shown(targetPath).c_str(),
                text::ToUtf8(target.applicationName).c_str(), shown(target.applicationLibrary).c_str());
    for (const auto& library : target.libraries) std::printf("    %s\n", shown(library).c_str());
  }
  // Asked last, so the listing is printed even when files have problems. The workspace did open in
  // that case, which is why the result is 2 and not the 1 returned above.
  return host.TakeProblems().empty() ? 0 : 2;
}

// "--answer TEXT" may follow any command: the answers are taken out, in order, and the rest is the command.
std::vector<std::u16string> TakeAnswers(int& argc, char** argv) {
  std::vector<std::u16string> answers;
  // Kept words are moved down over the removed ones, and kept never passes at, so no unread word
  // is overwritten. {orvanta, painter, --answer, Yes, w.qxw} becomes {orvanta, painter, w.qxw}:
  // argc goes from 5 to 3 and the answers are {Yes}. Index 0, the program name, stays.
  int kept = 1;
  for (int at = 1; at < argc; ++at) {
    // A final --answer with no text after it fails this test and stays among the command's words.
    if (!std::strcmp(argv[at], "--answer") && at + 1 < argc) {
      // Stepping at past the text here means the text is taken as it stands, even when it begins
      // with a dash or is itself "--answer".
      answers.push_back(text::FromUtf8(argv[++at]));
      continue;
    }
    argv[kept++] = argv[at];
  }
  argc = kept;
  // Restores the rule that argv ends in a null pointer. The slot exists, since argc has not grown.
  argv[argc] = nullptr;
  return answers;
}

// Declared ahead because main stands before the body; both unnamed namespace blocks in this file
// are the same namespace.
int RunCommand(int argc, char** argv);

// Whether the IDE was asked during the run to present a failure: a compile's error list, a build's failure, or
// a message with the error icon and only OK (a search that could not read all it was to search), or work the user
// chose that a command left undone (a file not imported, an update whose compile failed). Followed as the events
// happen, so that a long run keeps none of them.
std::atomic<bool> g_ideShowedFailure{false};
void NoteIdeFailure(const qxsys::IdeEvent& event) {
  // The flag is only raised here and not lowered again, so one failure marks the whole run. For a
  // message box the style is split by masks: MB_ICONERROR with MB_OK counts, while MB_ICONERROR
  // with MB_OKCANCEL is a question to the user and does not.
  if (event.call == "SysObjectBeginEdit" || event.call == "SysReportBuildFailure" ||
      event.call == "SysBuildDynamicLibrary" ||
      (event.call == "SysNotifyIde" && event.message == kIdeNoticeWorkFailed) ||
      (event.call == "SysMessageBoxRes" && (event.wParam & MB_ICONMASK) == MB_ICONERROR &&
       (event.wParam & MB_TYPEMASK) == MB_OK))
    g_ideShowedFailure = true;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit fails and is reported like a full disk, and the writer cleans up after
  // it, instead of the signal ending the program without a word halfway through a file.
  std::signal(SIGXFSZ, SIG_IGN);
  // Set before a command starts, since events raised earlier than this would not reach
  // g_ideShowedFailure.
  qxsys::SetIdeEventSink(NoteIdeFailure);
  // The user typed host paths and reads host paths; the drive-mapped form is the IDE's own.
  qxhost::NameFilesByHostPath(true);
  // Tested before the answers are taken out and on the first word alone; in a later place --help
  // is left to the checks of the command.
  if (argc > 1 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  // Every window any command opens, from the first moment on (a workspace's Connect dialog while it opens),
  // is printed and answered.
  DialogAnswers answers(TakeAnswers(argc, argv), stdin);
  int result = RunCommand(argc, argv);
  std::fflush(stdout);
  // The order of these two tests ranks the codes. A command's own non-zero result stands;
  // otherwise an unanswered window gives 1, and that in turn keeps the next line from making it 3
  // when the IDE showed a failure as well.
  if (result == 0 && !answers.AllApplied()) result = kExitUnanswered;
  if (result == 0 && g_ideShowedFailure) result = kExitWorkFailed;
  return result;
}

namespace {

// The first word picks the command, and each command's branch returns. A word that is no command
// falls through to the end and is opened as a workspace, so a file named like a command can be
// given as "./browse".
int RunCommand(int argc, char** argv) {
  if (argc > 1 && !std::strcmp(argv[1], "scc-server")) return RunSccServerCommand(argc, argv);
  if (argc > 1 && !std::strcmp(argv[1], "browse")) {
    // An option here is a mistyped command, not a file to show.
    if (argc < 3 || argc > 4 || argv[2][0] == '-') {
      std::fputs("orvanta: browse needs a path: orvanta browse PATH [TREEPATH]\n", stderr);
      return 2;
    }
    std::u16string path = WindowsPathOf(argv[2]);
    if (path.empty()) {
      std::fprintf(stderr, "orvanta: %s lies on no drive the IDE knows\n", argv[2]);
      return 1;
    }
    // An empty tree path stands for none given.
    return RunBrowseCommand(path, argc == 4 ? text::FromUtf8(argv[3]) : std::u16string());
  }
  if (argc > 1 && !std::strcmp(argv[1], "painter")) {
    PainterRun run;
    bool usage = false;
    for (int at = 2; at < argc && !usage; ++at) {
      // An option that is the last word has no value, so it misses both option branches, fails the
      // dash test of the workspace branch and ends as a usage error.
      const bool valued = at + 1 < argc;
      if (!std::strcmp(argv[at], "--command") && valued) {
        char* end = nullptr;
        unsigned long number = std::strtoul(argv[++at], &end, 10);
        // strtoul leaves end at the first character it did not read, so "12x" is refused by *end.
        // An empty text reads as 0 and is refused by the zero test, and "-1" wraps to a huge
        // number above 65535.
        if (!end || *end || number == 0 || number > 65535) {
          std::fprintf(stderr, "orvanta: %s is no command number\n", argv[at]);
          return 2;
        }
        run.commands.push_back(static_cast<unsigned>(number));
      } else if (!std::strcmp(argv[at], "--select") && valued && run.select.empty()) {
        run.select = text::FromUtf8(argv[++at]);
        usage = run.select.empty();
      } else if (run.workspace.empty() && argv[at][0] != '-') {
        run.workspace = WindowsPathOf(argv[at]);
        if (run.workspace.empty()) {
          std::fprintf(stderr, "orvanta: %s lies on no drive the IDE knows\n", argv[at]);
          return 1;
        }
      } else {
        usage = true;
      }
    }
    // Also catches a command line with options but no workspace, which the loop itself lets pass.
    if (usage || run.workspace.empty()) {
      std::fputs("orvanta: usage: orvanta painter WORKSPACE [--select TREEPATH] [--command N]... [--answer TEXT]...\n",
                 stderr);
      return 2;
    }
    return RunPainterCommand(run);
  }
  if (argc > 1 && !std::strcmp(argv[1], "objects")) {
    // "--rtf FILE" may stand anywhere after the workspace.
    std::vector<const char*> words(argv + 2, argv + argc);
    std::u16string rtfPath;
    // Starts at 1 because words[0] is taken as the workspace whatever it says.
    for (size_t i = 1; i < words.size(); ++i) {
      if (std::strcmp(words[i], "--rtf")) continue;
      if (i + 1 >= words.size()) {
        words.clear();  // a usage error
        break;
      }
      rtfPath = WindowsPathOf(words[i + 1]);
      if (rtfPath.empty()) {
        std::fprintf(stderr, "orvanta: %s lies on no drive the IDE knows\n", words[i + 1]);
        return 1;
      }
      // Taking out the option and its file closes the gap, so the other words keep their meaning
      // by position: {w.qxw, --rtf, out.rtf, Tab} becomes {w.qxw, Tab}, and argument(1) is the
      // tab. The search ends after one removal.
      words.erase(words.begin() + static_cast<long>(i), words.begin() + static_cast<long>(i) + 2);
      break;
    }
    // At most four words remain: workspace, tab, class and heading.
    if (words.empty() || words.size() > 4) {
      std::fputs("orvanta: usage: orvanta objects WORKSPACE [TAB [CLASS [HEADING]]] [--rtf FILE]\n", stderr);
      return 2;
    }
    std::u16string path = WindowsPathOf(words[0]);
    if (path.empty()) {
      std::fprintf(stderr, "orvanta: %s lies on no drive the IDE knows\n", words[0]);
      return 1;
    }
    // A word not given becomes an empty string, which ShowBrowser reads as leaving that choice
    // alone.
    auto argument = [&](size_t index) { return index < words.size() ? text::FromUtf8(words[index]) : std::u16string(); };
    return RunObjectsCommand(path, argument(1), argument(2), argument(3), rtfPath);
  }
  if (argc > 1 && !std::strcmp(argv[1], "sample")) {
    // Source control for the sample: --scc SERVER --user NAME, both or neither.
    bool withScc = argc == 7 && !std::strcmp(argv[3], "--scc") && !std::strcmp(argv[5], "--user");
    if (argc != 3 && !withScc) {
      std::fputs("orvanta: sample needs a folder: orvanta sample DIR [--scc SERVER --user NAME]\n", stderr);
      return 2;
    }
    std::u16string folder = WindowsPathOf(argv[2]);
    if (folder.empty()) {
      std::fprintf(stderr, "orvanta: %s lies on no drive the IDE knows\n", argv[2]);
      return 1;
    }
    std::u16string problem = WriteSampleWorkspace(folder);
    if (!problem.empty()) {
      std::fprintf(stderr, "orvanta: %s\n", text::ToUtf8(problem).c_str());
      return 1;
    }
    // Comes after the sample is written because the settings are for its sample.qxw. A failure
    // here returns 1 and removes nothing, so the sample's files stay in the folder.
    if (withScc) {
      std::u16string server = WindowsPathOf(argv[4]);
      // Without a server path the message itself becomes the problem and the settings call is not
      // made.
      problem = server.empty() ? u"the server folder lies on no drive the IDE knows"
                               : WriteSampleSccSettings(folder + u"\\sample.qxw", server, text::FromUtf8(argv[6]));
      if (!problem.empty()) {
        std::fprintf(stderr, "orvanta: %s\n", text::ToUtf8(problem).c_str());
        return 1;
      }
    }
    std::printf("Sample workspace written to %s\n", argv[2]);
    return 0;
  }
  // No command matched, so at most one word may remain, and it must not look like an option. With
  // no word at all the host is just started and reported ready.
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fprintf(stderr, "orvanta: unknown arguments; see orvanta --help\n");
    return 2;
  }
  qxhost::HostOptions options;
  // ShowWorkspace relies on this: it returns on a problem without printing it, as the echoed
  // output window has shown it.
  options.echoOutput = true;
  auto host = qxhost::IdeHost::Create(options);
  if (!host) {
    std::fputs("orvanta: the IDE host cannot be created\n", stderr);
    return 1;
  }
  if (argc == 2) return ShowWorkspace(*host, WindowsPathOf(argv[1]));
  std::puts("Orvanta IDE host ready: no workspace open.");
  return 0;
}

}  // namespace
