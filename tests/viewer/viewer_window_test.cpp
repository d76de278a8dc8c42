#include "viewer/viewer_window.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QTabWidget>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "output/drawing_state.h"
#include "output/vex_entities.h"
#include "output/vex_writer.h"
#include "platform/file.h"
#include "store/file_header.h"
#include "store/gv_block.h"
#include "store/viewer_files.h"
#include "tests/output/vex_fixture.h"
#include "tests/support/held_child.h"
#include "tests/support/seams/file_faults.h"
#include "tests/support/temp_dir.h"
#include "viewer/drawing_widget.h"
#include "viewer/viewer_data.h"
#include "viewer/protocol/viewer_protocol.h"

namespace ek::viewer {
namespace {

using std::chrono::milliseconds;

// A square of the colour index from (x, y) with side s, solid.
void Square(int32_t colour, double x, double y, double s) {
  DrawingState& state = CurrentDrawingState();
  state.colour = colour;
  state.fillStyle = 0;
  const double xs[] = {x, x + s, x + s, x};
  const double ys[] = {y, y, y + s, y + s};
  WriteVexFill(xs, ys, 4);
}

// The data folder of the viewer (the fixture's folder) with its drawing
// folder and counter file, and a runtime folder of its own for the socket.
class ViewerWindowTest : public test::VexFixture {
 protected:
  ViewerWindowTest() {
    EXPECT_TRUE(platform::MakeDirectory(dir.File("CadFiles")));
    EXPECT_TRUE(platform::MakeDirectory(dir.File("Drafmont")));
    EXPECT_EQ(ViewerSocketPathIn(runtime.path(), "", socketPath), 0);
  }

  // Writes a drawing file into the drawing folder with the writer.
  void Put(const std::string& name, const std::function<void()>& drawing) {
    dir.Write("CadFiles/" + name, Draw(drawing, kViewEmpty, name));
  }
  // Writes the request file naming the drawings, as the program does (its
  // own code and the viewer's data folder).
  void Request(const std::vector<std::string>& names) {
    SetProgramIdentity();
    GV().viewerDataFolder.Assign(dir.path().c_str());
    VexShowRequest request;
    for (size_t i = 0; i < names.size(); ++i) std::strncpy(request.names[i], names[i].c_str(), 259);
    WriteVexShowRequest(request);
  }
  std::unique_ptr<ViewerWindow> Open() {
    auto window = std::make_unique<ViewerWindow>(ViewerSetup{dir.path(), socketPath, ""});
    window->resize(800, 600);
    window->show();
    QApplication::processEvents();
    return window;
  }

  // Processes the window's events until the condition holds; false at the time-out.
  static bool WaitFor(const std::function<bool()>& condition, milliseconds timeout = milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }
  // Runs the client in a thread of its own while the window serves it.
  static void AsClient(const std::function<void()>& client) {
    std::atomic<bool> done = false;
    std::thread thread([&] {
      client();
      done = true;
    });
    WaitFor([&] { return done.load(); }, milliseconds(10000));
    thread.join();
  }

  static QColor ColourAt(ViewerWindow& window, double x, double y) {
    DrawingWidget* drawing = window.DrawingAt(window.Tabs()->currentIndex());
    if (drawing == nullptr) return {};
    const QImage image = drawing->grab().toImage();
    const QPointF at = drawing->ToWidget(x, y);
    return image.pixelColor(at.toPoint());
  }
  static void ExpectColour(const QColor& seen, int r, int g, int b) {
    // Within 8 per channel: the pixel is inside the fill, away from its edge.
    EXPECT_NEAR(seen.red(), r, 8);
    EXPECT_NEAR(seen.green(), g, 8);
    EXPECT_NEAR(seen.blue(), b, 8);
  }

  // The descriptors of this process that name a file of the drawing folder.
  std::vector<std::string> OpenDrawingFiles() const {
    std::vector<std::string> open;
    DIR* fds = ::opendir("/proc/self/fd");
    while (const dirent* entry = fds != nullptr ? ::readdir(fds) : nullptr) {
      char target[4096] = {};
      const std::string link = std::string("/proc/self/fd/") + entry->d_name;
      if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && std::strstr(target, "/CadFiles/") != nullptr) {
        open.push_back(target);
      }
    }
    if (fds != nullptr) ::closedir(fds);
    return open;
  }

  QString TabTitle(ViewerWindow& window, int tab = 0) const { return window.Tabs()->tabText(tab); }

  test::TempDir runtime;
  std::string socketPath;
};

TEST_F(ViewerWindowTest, DrawingShowsItsFillColourAndTheNextRequestAfterCodeFour) {
  Put("EK_001_PRIMO.TXT", [] {
    WriteVexLine(0, 0, 1, 0);
    Square(2, 0.25, 0.25, 0.5);
  });
  Request({"EK_001_PRIMO.TXT"});
  auto window = Open();
  ASSERT_TRUE(window->Listening());
  ASSERT_EQ(window->Tabs()->count(), 1);
  EXPECT_EQ(TabTitle(*window), "PRIMO");
  ExpectColour(ColourAt(*window, 0.5, 0.5), 0xC0, 0x00, 0x80);  // colour 2, "Bordeaux" 8388800
  ExpectColour(ColourAt(*window, 0.5, 0.1), 0xFF, 0xFF, 0xFF);   // between the line and the square
  EXPECT_EQ(platform::OpenFileCount(), 0u);
  EXPECT_TRUE(OpenDrawingFiles().empty());

  // The program cleans the folder, writes another drawing and says so.
  CleanDrawingFolder();
  EXPECT_FALSE(platform::PathExists(dir.File("CadFiles/EK_001_PRIMO.TXT")));
  Put("EK_002_SECONDO.TXT", [] { Square(4, -1, -1, 2); });
  Request({"EK_002_SECONDO.TXT"});
  AsClient([&] {
    const int s = ProbeViewer(socketPath);
    ASSERT_GE(s, 0);
    EXPECT_TRUE(AskViewer(s, kViewerHello));
    ViewerFrame changed;
    changed.code = kViewerDataChanged;
    EXPECT_TRUE(SendViewerFrame(s, changed));
    ::close(s);
  });
  ASSERT_TRUE(WaitFor([&] { return window->Tabs()->count() == 1 && TabTitle(*window) == "SECONDO"; }));
  ExpectColour(ColourAt(*window, 0, 0), 0x00, 0x80, 0x00);  // colour 4, "Verde scuro" 32768
  EXPECT_EQ(platform::OpenFileCount(), 0u);
  EXPECT_TRUE(OpenDrawingFiles().empty());
}

TEST_F(ViewerWindowTest, RefusedRequestKeepsTheDrawingsAndSaysWhy) {
  Put("EK_001_PRIMO.TXT", [] { Square(2, 0, 0, 1); });
  Request({"EK_001_PRIMO.TXT"});
  auto window = Open();
  ASSERT_EQ(window->Tabs()->count(), 1);

  dir.Write("CadFiles/VexShow", "   0\r\n   1\r\n 1=../a.TXT\r\n 2=\r\n 3=\r\n 4=\r\n 5=\r\n 6=\r\n 7=\r\n 8=\r\n");
  window->Reload();
  ASSERT_EQ(window->Tabs()->count(), 1);
  EXPECT_EQ(TabTitle(*window), "PRIMO");
  EXPECT_TRUE(window->StatusText().contains("riga 3")) << window->StatusText().toStdString();
  EXPECT_TRUE(window->StatusText().contains(Text(29714))) << window->StatusText().toStdString();

  // A drawing that is missing or damaged gets a tab that says so.
  dir.Write("CadFiles/EK_001_ROTTO.TXT", "\r\n<>\r\nDrafmont\r\nX\r\n");
  Request({"EK_001_PRIMO.TXT", "EK_001_MANCANTE.TXT", "EK_001_ROTTO.TXT"});
  window->Reload();
  ASSERT_EQ(window->Tabs()->count(), 3);
  EXPECT_NE(window->DrawingAt(0), nullptr);
  EXPECT_EQ(window->DrawingAt(1), nullptr);
  const auto* missing = dynamic_cast<QLabel*>(window->Tabs()->widget(1));
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(missing->text().contains("EK_001_MANCANTE.TXT"));
  const auto* damaged = dynamic_cast<QLabel*>(window->Tabs()->widget(2));
  ASSERT_NE(damaged, nullptr);
  EXPECT_TRUE(damaged->text().contains("line 4")) << damaged->text().toStdString();
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

TEST_F(ViewerWindowTest, FileBeingWrittenIsReadOnceItIsClosed) {
  Put("EK_001_PRIMO.TXT", [] { Square(2, 0, 0, 1); });
  Request({"EK_001_PRIMO.TXT"});
  auto window = Open();
  Put("EK_001_SECONDO.TXT", [] { Square(4, 0, 0, 1); });
  Request({"EK_001_SECONDO.TXT"});
  // The program still has the drawing open without sharing.
  platform::FileHandle writing =
      platform::FileOpen(dir.File("CadFiles/EK_001_SECONDO.TXT"), platform::kOpenExisting, platform::kAccessReadWrite);
  ASSERT_NE(writing, 0u);
  window->Reload();
  EXPECT_EQ(TabTitle(*window), "PRIMO") << "nothing changes while a file is busy";
  platform::FileClose(writing);
  EXPECT_TRUE(WaitFor([&] { return TabTitle(*window) == "SECONDO"; }));
}

// A drawing whose file opened but whose read fails (EIO at each read of a
// load in turn) is never shown cut short, nor taken for one still being
// written: it is refused, its tab saying it cannot be read and why, and the
// other drawing shows. A request whose read fails changes nothing, and is
// refused as unreadable, not as busy: the status bar says so at once.
TEST_F(ViewerWindowTest, ADrawingWhoseReadFailsIsRefusedSayingWhyNotShownCutShort) {
  Put("EK_001_PRIMO.TXT", [] { Square(2, 0, 0, 1); });
  Put("EK_001_SECONDO.TXT", [] { Square(4, 0, 0, 1); });
  Request({"EK_001_PRIMO.TXT", "EK_001_SECONDO.TXT"});
  ViewerData data(dir.path());
  ASSERT_EQ(data.Load(), LoadOutcome::kShown);
  using State = ShownDrawing::State;
  auto states = [&data] {
    std::vector<State> out;
    for (const ShownDrawing& shown : data.Drawings()) out.push_back(shown.state);
    return out;
  };
  ASSERT_EQ(states(), (std::vector<State>{State::kShown, State::kShown}));
  // A load reads the request, then each drawing.
  constexpr int64_t kReadsOfALoad = 3;
  for (int64_t n = 1; n <= kReadsOfALoad; ++n) {
    SCOPED_TRACE(testing::Message() << "failing read " << n);
    platform::InjectFileFault(platform::FileOperation::kRead, n);
    const LoadOutcome outcome = data.Load();
    EXPECT_TRUE(platform::FileFaultStruck());
    platform::ClearFileFaults();
    if (n == 1) {
      EXPECT_EQ(outcome, LoadOutcome::kRefused);
      EXPECT_EQ(data.Refusal(), VexShowRefusal::kUnreadable) << "it opened: no one writes it";
      EXPECT_EQ(states(), (std::vector<State>{State::kShown, State::kShown})) << "nothing changed";
      continue;
    }
    ASSERT_EQ(outcome, LoadOutcome::kShown);
    const size_t failed = static_cast<size_t>(n - 2);
    ASSERT_EQ(data.Drawings().size(), 2u);
    EXPECT_EQ(data.Drawings()[failed].state, State::kRefused);
    EXPECT_EQ(data.Drawings()[failed].error, "read failed: Input/output error");
    EXPECT_EQ(data.Drawings()[1 - failed].state, State::kShown);
  }
  platform::InjectFileFault(platform::FileOperation::kRead, 0);
  ASSERT_EQ(data.Load(), LoadOutcome::kShown);
  EXPECT_EQ(platform::FileOperationCount(platform::FileOperation::kRead), kReadsOfALoad)
      << "the rows failed every read of a load";
  EXPECT_EQ(states(), (std::vector<State>{State::kShown, State::kShown}));
  EXPECT_EQ(platform::OpenFileCount(), 0u);

  // In the window (whose load may read the counter file first): the tab of
  // the drawing says so. The first drawing's read is the last but one.
  auto window = Open();
  ASSERT_EQ(window->Tabs()->count(), 2);
  platform::InjectFileFault(platform::FileOperation::kRead, 0);
  window->Reload();
  const int64_t reads = platform::FileOperationCount(platform::FileOperation::kRead);
  ASSERT_GE(reads, kReadsOfALoad);
  platform::InjectFileFault(platform::FileOperation::kRead, reads - 1);
  window->Reload();
  EXPECT_TRUE(platform::FileFaultStruck());
  platform::ClearFileFaults();
  ASSERT_EQ(window->Tabs()->count(), 2);
  EXPECT_EQ(window->DrawingAt(0), nullptr);
  EXPECT_NE(window->DrawingAt(1), nullptr);
  const auto* label = dynamic_cast<QLabel*>(window->Tabs()->widget(0));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), Text(29716).arg(QStringLiteral("EK_001_PRIMO.TXT"), QStringLiteral("read failed: Input/output error")));

  // The request's read, the first of the load's own.
  platform::InjectFileFault(platform::FileOperation::kRead, reads - kReadsOfALoad + 1);
  window->Reload();
  EXPECT_TRUE(platform::FileFaultStruck());
  platform::ClearFileFaults();
  EXPECT_EQ(window->StatusText().toStdString(), Text(29720).toStdString());
  ASSERT_EQ(window->Tabs()->count(), 2) << "the drawings stay";
  EXPECT_EQ(window->DrawingAt(0), nullptr);
}

// A drawing file larger than a drawing can be (the viewer reads at most
// 256 MiB of one; this one a byte more, sparse) is refused with the reason,
// once it has opened: it is no file still being written, which would keep
// the load busy and the request unanswered for good. The other drawing
// shows.
TEST_F(ViewerWindowTest, ADrawingLargerThanADrawingCanBeIsRefusedNotWaitedFor) {
  Put("EK_001_PRIMO.TXT", [] { Square(2, 0, 0, 1); });
  Put("EK_001_ENORME.TXT", [] { Square(4, 0, 0, 1); });
  const off_t beyond = (off_t{256} << 20) + 1;
  ASSERT_EQ(::truncate(dir.File("CadFiles/EK_001_ENORME.TXT").c_str(), beyond), 0);
  Request({"EK_001_PRIMO.TXT", "EK_001_ENORME.TXT"});
  ViewerData data(dir.path());
  ASSERT_EQ(data.Load(), LoadOutcome::kShown) << "not busy (1), not refused whole (2)";
  ASSERT_EQ(data.Drawings().size(), 2u);
  EXPECT_EQ(data.Drawings()[0].state, ShownDrawing::State::kShown);
  EXPECT_EQ(data.Drawings()[1].state, ShownDrawing::State::kRefused);
  EXPECT_EQ(data.Drawings()[1].error, "larger than a drawing file can be");
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// A drawing that ends before the size it had when it opened, its read
// refused by nothing (a writer that takes no lock is changing it), is one
// being written: the load is busy, to be read again later, not a drawing
// refused for an error no read gave. A file of the system's own that always
// reads shorter than its size stands for it.
TEST_F(ViewerWindowTest, ADrawingThatEndsBeforeItsSizeIsBusyNotRefused) {
  std::string shorter;
  for (const char* candidate : {"/sys/devices/system/cpu/online", "/sys/devices/system/cpu/possible",
                                "/sys/kernel/mm/transparent_hugepage/enabled"}) {
    std::error_code error;
    const auto size = std::filesystem::file_size(candidate, error);
    std::ifstream in(candidate, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!error && in && std::filesystem::is_regular_file(candidate) && !content.empty() && content.size() < size) {
      shorter = candidate;
      break;
    }
  }
  if (shorter.empty()) GTEST_SKIP() << "no file here reads shorter than its size";
  Put("EK_001_PRIMO.TXT", [] { Square(2, 0, 0, 1); });
  Request({"EK_001_PRIMO.TXT"});
  ViewerData data(dir.path());
  ASSERT_EQ(data.Load(), LoadOutcome::kShown);
  const std::string path = dir.File("CadFiles/EK_001_PRIMO.TXT");
  const std::string kept = path + ".kept";
  ASSERT_EQ(::rename(path.c_str(), kept.c_str()), 0);
  ASSERT_EQ(::symlink(shorter.c_str(), path.c_str()), 0);
  errno = EACCES;  // an error of an earlier call, which no read of the drawing gave
  EXPECT_EQ(data.Load(), LoadOutcome::kBusy);
  ASSERT_EQ(data.Drawings().size(), 1u);
  EXPECT_EQ(data.Drawings()[0].state, ShownDrawing::State::kShown) << "nothing changed";
  ASSERT_EQ(::rename(kept.c_str(), path.c_str()), 0);
  EXPECT_EQ(data.Load(), LoadOutcome::kShown);
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

TEST_F(ViewerWindowTest, ANameOfTheRequestThatIsNoFileIsAMissingDrawingNotABusyOne) {
  Put("EK_001_PRIMO.TXT", [] { Square(2, 0, 0, 1); });
  ASSERT_TRUE(platform::MakeDirectory(dir.File("CadFiles/EK_001_CARTELLA.TXT")));
  Request({"EK_001_PRIMO.TXT", ".", "EK_001_CARTELLA.TXT"});
  ViewerData data(dir.path());
  ASSERT_EQ(data.Load(), LoadOutcome::kShown);
  ASSERT_EQ(data.Drawings().size(), 3u);
  EXPECT_EQ(data.Drawings()[0].state, ShownDrawing::State::kShown);
  EXPECT_EQ(data.Drawings()[1].state, ShownDrawing::State::kMissing) << "the drawing folder itself";
  EXPECT_EQ(data.Drawings()[2].state, ShownDrawing::State::kMissing) << "a folder";
}

TEST_F(ViewerWindowTest, AnswersEveryProgramAndStaysOpenAfterTheGoodbye) {
  // A socket left by a viewer that ended without removing it.
  {
    const int stale = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
  }
  dir.Write("Drafmont/VexApp", "EK=  1\r\nXEK= 99\r\nEK=  7\r\nZZ=  8\r\n");
  auto window = Open();
  ASSERT_TRUE(window->Listening()) << "the stale socket is replaced";
  EXPECT_EQ(window->RunText(), "EK: esecuzione n. 7");

  AsClient([&] {
    const int first = ProbeViewer(socketPath);
    const int second = ProbeViewer(socketPath);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    ViewerFrame hello, reply;
    hello.code = kViewerHello;
    EXPECT_TRUE(RequestViewerReply(second, hello, kViewerReplyTimeoutMs, reply));
    EXPECT_EQ(reply.lParam, 0);
    ::close(second);
    ::close(first);
  });
  EXPECT_EQ(window->StatusText(), "EK collegato");
  AsClient([&] {
    const int s = ProbeViewer(socketPath);
    ASSERT_GE(s, 0);
    EXPECT_TRUE(AskViewer(s, kViewerGoodbye));
    ::close(s);
  });
  EXPECT_EQ(window->StatusText(), "EK scollegato");
  EXPECT_TRUE(window->isVisible());
  AsClient([&] {
    const int s = ProbeViewer(socketPath);
    EXPECT_GE(s, 0) << "still answering";
    if (s >= 0) ::close(s);
  });

  window.reset();
  EXPECT_FALSE(platform::PathExists(socketPath)) << "the socket goes with the viewer";
}

TEST_F(ViewerWindowTest, ACounterThatHoldsNoRunNumberIsReadAsNoRun) {
  struct Case {
    const char* counter;
    int32_t run;
  };
  const Case cases[] = {
      {"EK=  7\r\n", 7},
      {"EK= -1\r\n", 0},
      {"EK=-1\r\n", 0},
      {"EK=-99\r\n", 0},
      {"EK=  7\r\nEK= -5\r\n", 0},
      {"ZZ=  4\r\n", 0},
  };
  for (const Case& c : cases) {
    dir.Write("Drafmont/VexApp", c.counter);
    EXPECT_EQ(ViewerData(dir.path()).LastRun(), c.run) << c.counter;
  }

  // A counter file grown past a few megabytes still tells its last run,
  // which stands at its end.
  dir.Write("Drafmont/VexApp", std::string(3 << 20, 'x') + "\r\nEK= 42\r\n");
  EXPECT_EQ(ViewerData(dir.path()).LastRun(), 42);

  // The run shown goes with the counter, never stays that of an earlier run.
  dir.Write("Drafmont/VexApp", "EK=  7\r\n");
  auto window = Open();
  EXPECT_EQ(window->RunText(), "EK: esecuzione n. 7");
  dir.Write("Drafmont/VexApp", "EK=  7\r\nEK=-1\r\n");
  window->Reload();
  EXPECT_EQ(window->RunText(), "EK: nessuna esecuzione");
}

TEST_F(ViewerWindowTest, AStyleValueTheWriterDoesNotWriteRefusesTheDrawingNamingItsLine) {
  // A drawing with a line, a point, a text and a dimension, and so a colour,
  // a line type, a point, a text and a dimension style.
  const std::string written = Draw([] {
    WriteVexLine(0, 0, 1, 0);
    WriteVexPoint(0.5, 0.5, 0);
    WriteVexText(1, 1, 0, u"X", 1);
    const double distances[] = {0.3, 0.2};
    WriteVexDimension(0, -1, 0, distances, 2);
  });
  struct Case {
    const char* what;
    std::string row;  // as written, with the lines before it that place it
    std::string value;
  };
  const std::vector<Case> cases = {
      {"a colour beyond 32 bits", "NS Rosso\r\nC1 255", "8421367120"},
      {"a colour beyond 24 bits", "NS Rosso\r\nC1 255", "16777216"},
      {"a negative colour", "NS Rosso\r\nC1 255", "-255"},
      {"a line type beyond 32 bits", "NS Continua 00\r\nTY 1", "4294967297"},
      {"a point type beyond 32 bits", "NS StilePunto_01\r\ndm +0.030\r\nTY 10", "99999999999"},
      {"a dimension line's colour", "L3 100\r\nC1 255", "8421367120"},
      {"a dimension tick's colour", "D4 10\r\nC1 16711680", "99999999999"},
      {"a dimension's decimals", "CU 2\r\nFM 1\r\nND 1", "2147483648"},
      {"a text height that is not a number", "hc +0.050", "nan"},
      {"a line width that is infinite", "sp +0.0000", "inf"},
      {"a point size in exponent form", "dm +0.030", "1e308"},
      {"a text height without its sign", "hc +0.050", "0.050"},
  };
  for (const Case& c : cases) {
    std::string bytes = written;
    const size_t at = bytes.find(c.row + "\r\n");
    ASSERT_NE(at, std::string::npos) << c.what;
    const size_t row = at + c.row.rfind('\n') + 1;  // the row itself, after the lines that place it
    const size_t blank = bytes.find(' ', row);
    bytes.replace(blank + 1, bytes.find("\r\n", row) - blank - 1, c.value);
    const auto before = std::count(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(row), '\n');
    const int32_t line = static_cast<int32_t>(before) + 1;

    dir.Write("CadFiles/EK_001_ROTTO.TXT", bytes);
    Request({"EK_001_ROTTO.TXT"});
    ViewerData data(dir.path());
    ASSERT_EQ(data.Load(), LoadOutcome::kShown) << c.what;
    ASSERT_EQ(data.Drawings().size(), 1u) << c.what;
    const ShownDrawing& shown = data.Drawings()[0];
    EXPECT_EQ(shown.state, ShownDrawing::State::kRefused) << c.what;
    EXPECT_EQ(shown.error.rfind("line " + std::to_string(line) + ": \"", 0), 0u) << c.what << ": " << shown.error;
    EXPECT_NE(shown.error.find(c.value), std::string::npos) << c.what << ": " << shown.error;
  }
}

TEST(DrawingWidget, SpaceDrawingShowsTheFaceTowardsTheEyeInItsColour) {
  // An octahedron of radius 1 in colour 10 ("Blu", 16711680): of its eight
  // faces the four with two or three positive axes face (1, 1, 1); the one
  // of all three, square to the eye, lies at the centre in the full colour.
  vexfile::VexDrawing drawing;
  drawing.header.dm = 3;
  vexfile::VexStyle blue;
  blue.keyword = "COLOR";
  blue.number = 11;
  blue.rows = {{"C1", "16711680"}, {"C2", "16711680"}};
  drawing.styles = {blue};
  vexfile::VexEntity surface;
  surface.name = "SURFACE";
  surface.styles[vexfile::kColour] = 11;
  surface.points = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  surface.faces = {{1, 2, 3}, {2, 4, 3}, {4, 5, 3}, {5, 1, 3}, {2, 1, 6}, {4, 2, 6}, {5, 4, 6}, {1, 5, 6}};
  vexfile::VexEntity axis;
  axis.name = "LINE";
  axis.points = {{0, 0, 1}, {0, 0, 1.5}};
  drawing.entities = {surface, axis};

  DrawingWidget widget(BuildScene(drawing));
  widget.resize(400, 400);
  const QImage image = widget.grab().toImage();
  const QColor centre = image.pixelColor(widget.ToWidget(0, 0).toPoint());
  EXPECT_NEAR(centre.red(), 0, 8);
  EXPECT_NEAR(centre.green(), 0, 8);
  EXPECT_NEAR(centre.blue(), 255, 8);
  // (-1, 0, 0) is behind: left of the centre only the faces towards the eye show.
  const QColor left = image.pixelColor(widget.ToWidget(-0.6, 0).toPoint());
  EXPECT_EQ(left.blue(), 255);
  EXPECT_GT(left.red(), 0) << "a face seen at a slant is lighter";
  const std::filesystem::path folder = std::filesystem::path(EK_SOURCE_DIR) / "build" / "test-artifacts" / "viewer";
  std::filesystem::create_directories(folder);
  image.save(QString::fromStdString((folder / "octahedron-3d.png").string()));
}

// The viewer's pointer file, held by another program as its writer for
// longer than a read waits: the viewer reads its data folder all the same.
TEST(ViewerPointer, APointerFileHeldByAWriterIsReadAllTheSame) {
  test::TempDir dir;
  dir.Write("VexData", "/dati/EK\r\nDrafmont\r\n");
  const std::string pointer = dir.File("VexData");
  test::ScopedHeldChild writer([&] {
    const int fd = ::open(pointer.c_str(), O_RDWR);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  });
  ASSERT_GT(writer.Pid(), 0);
  int waits = 0;
  platform::SetReadLockWaitHook([&](int) { ++waits; });  // the read's wait, without its pauses
  std::string folder;
  EXPECT_TRUE(ReadPointerFile(pointer, folder));
  EXPECT_EQ(folder, "/dati/EK");
  EXPECT_EQ(waits, platform::kReadLockWaitSteps) << "the writer was waited for first";
  platform::SetReadLockWaitHook({});
  EXPECT_TRUE(writer.Kill());
}

}  // namespace
}  // namespace ek::viewer
