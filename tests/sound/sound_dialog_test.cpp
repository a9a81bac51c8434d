// The sound settings dialog through its real procedure and template, on the
// headless back end, with a person's input laid out in steps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/sdl_sound.h"
#include "platform/headless/headless_backend.h"
#include "resources/texts.h"
#include "shell/NKVL.h"
#include "common/profile_keys.h"
#include "sound/SNDEFECT.h"
#include "support/audio_capture.h"
#include "support/dialog_test.h"
#include "support/lock_harness.h"
#include "support/profile.h"
#include "support/recording_sound_backend.h"
#include "support/temp_dir.h"
#include "support/test_window.h"

namespace {

using platform::events::DialogKey;
using Calls = std::vector<std::string>;
using Slots = std::vector<std::string>;

const char* const kNames[5] = {texts::kSoundNameImpactHexagon, texts::kSoundNameImpactOctagon,
                               texts::kSoundNameImpactMini, texts::kSoundNameDeploy, texts::kSoundNameVanish};

// The controls of the template.
constexpr int kList = 100, kDisableAll = 101, kSet = 103, kField = 200, kUse = 201, kBrowse = 202, kPlay = 203,
              kStop = 204;

// What the profile holds before each case: the flag 'Y' reads as "not used" and is
// saved as '0', and the master switch is missing, so every save shows.
const char* const kStored[5] = {"1/snd/a.wav", "0/snd/b.wav", "Y/snd/c.wav", "1", "0"};
// The slots as loaded, "%c%s" as saved.
const Slots kLoaded = {"1/snd/a.wav", "0/snd/b.wav", "0/snd/c.wav", "1", "0"};

std::string SlotKey(int i) { return nkvl_test::SlotKey(profile::kSoundKeyFormat, i); }

class SoundDialogTest : public nkvl_test::DialogTest {
 public:
  void SetUp() override {
    nkvl_test::DialogTest::SetUp();
    if (!HasFatalFailure()) Reset();
  }
  void TearDown() override {
    effect.reset();
    nkvl_test::DialogTest::TearDown();
  }

  // The profile as kStored and a sound object freshly loaded from it.
  void Reset() {
    effect.reset();
    for (int i = 0; i < 5; ++i) WriteProfileString(profile::kSection, SlotKey(i).c_str(), kStored[i]);
    WriteProfileString(profile::kSection, profile::kAllSoundDisableKey, nullptr);
    effect = std::make_unique<SoundEffect>(nullptr, owner, profile::kSection, kNames, 5);
    stored = nkvl_test::WinIni();
    backend().boxes.clear();
    backend().fileDialogs.clear();
  }

  std::string shown(HWND dlg, int id) { return backend().controls[GetDlgItem(dlg, id)].state.text; }
  int check(HWND dlg, int id) { return backend().controls[GetDlgItem(dlg, id)].state.check; }
  int selection(HWND dlg) { return backend().controls[GetDlgItem(dlg, kList)].state.selection; }
  void click(HWND dlg, int id) { backend().click(GetDlgItem(dlg, id)); }
  void type(HWND dlg, const std::string& text) { backend().replaceText(GetDlgItem(dlg, kField), text); }
  void pick(HWND dlg, int index) { backend().pick(GetDlgItem(dlg, kList), index); }

  // The slots in memory, "%c%s" as saved.
  Slots slots() const {
    Slots s;
    for (int i = 0; i < 5; ++i) s.push_back((effect->soundSet[i].SoundOnOff ? "1" : "0") + std::string(effect->soundSet[i].FileName));
    return s;
  }
  // The profile holds what memory holds: every slot and the master switch.
  void ExpectSaved() {
    const Slots s = slots();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(nkvl_test::ProfileValue(SlotKey(i), "<missing>"), s[i]) << SlotKey(i);
    EXPECT_EQ(nkvl_test::ProfileValue(profile::kAllSoundDisableKey, "<missing>"), effect->AllStop ? "On" : "Off");
  }
  std::vector<std::string> boxTexts() {
    std::vector<std::string> texts;
    for (const auto& box : backend().boxes) texts.push_back(box.text);
    return texts;
  }

  std::unique_ptr<SoundEffect> effect;
  std::string stored;  // win.ini before the dialog
};

const std::string kLongest = "/" + std::string(498, 'p');  // 499 bytes: what a slot holds
const std::string kTooLong = kLongest + "p";

// What becomes of the slots, the master switch and the profile for each way of
// using the dialog, and which sounds it asked for.
TEST_F(SoundDialogTest, Outcomes) {
  using Act = std::function<void(SoundDialogTest&, HWND)>;
  struct Case {
    const char* name;
    bool allStopBefore;
    Act act;
    int result;
    Slots after;
    bool allStopAfter;
    Calls sounds;
    std::vector<std::string> boxes;
  };
  const auto slotsWith = [](std::initializer_list<std::pair<int, std::string>> changes) {
    Slots s = kLoaded;
    for (const auto& [i, value] : changes) s[static_cast<std::size_t>(i)] = value;
    return s;
  };
  const Case cases[] = {
      {"paths and marks for two slots, then Cancel: both as they were", false,
       [](SoundDialogTest& t, HWND d) {
         t.type(d, "/t/0.wav");
         t.click(d, kUse);
         t.pick(d, 1);
         t.then([&t](HWND d) {
           EXPECT_EQ(t.shown(d, kField), "/snd/b.wav");
           EXPECT_EQ(t.check(d, kUse), 0);
           t.type(d, "/t/1.wav");
           t.click(d, kUse);
           t.click(d, IDCANCEL);
         });
       },
       0, kLoaded, false, {}, {}},
      {"Escape acts as Cancel", false,
       [](SoundDialogTest& t, HWND d) {
         t.type(d, "/t/0.wav");
         t.pick(d, 1);
         t.backend().key(d, DialogKey::Escape);
       },
       0, kLoaded, false, {}, {}},
      {"the dialog's close acts as Cancel", false,
       [](SoundDialogTest& t, HWND d) {
         t.type(d, "/t/0.wav");
         t.pick(d, 1);
         t.then([](HWND d) { platform::events::CloseRequested(d); });
       },
       0, kLoaded, false, {}, {}},
      {"a typed path, another slot, then 設定: the path stays", false,
       [](SoundDialogTest& t, HWND d) {
         t.type(d, "/t/0.wav");
         t.pick(d, 1);
         t.click(d, kSet);
       },
       1, slotsWith({{0, "1/t/0.wav"}}), false, {}, {}},
      {"a typed path and 設定 without touching the list", false,
       [](SoundDialogTest& t, HWND d) {
         t.type(d, "/t/0.wav");
         t.click(d, kUse);
         t.click(d, kSet);
       },
       1, slotsWith({{0, "0/t/0.wav"}}), false, {}, {}},
      {"全効果音の禁止 and Cancel leave the sounds on", false,
       [](SoundDialogTest& t, HWND d) {
         t.click(d, kDisableAll);
         t.click(d, IDCANCEL);
       },
       0, kLoaded, false, {}, {}},
      {"全効果音の禁止 and 設定 switch them off and stop the test sound", false,
       [](SoundDialogTest& t, HWND d) {
         t.click(d, kPlay);
         t.click(d, kDisableAll);
         t.click(d, kSet);
       },
       1, kLoaded, true, {"play /snd/a.wav or default", "stop"}, {}},
      {"a cleared 全効果音の禁止 and 設定 switch them on", true,
       [](SoundDialogTest& t, HWND d) {
         EXPECT_EQ(t.check(d, kDisableAll), 1);
         t.click(d, kDisableAll);
         t.click(d, kSet);
       },
       1, kLoaded, false, {}, {}},
      // With the default sound, unlike the lock window's: the user hears that the
      // field names nothing that plays.
      {"<() plays the field of an unused slot, X stops it", false,
       [](SoundDialogTest& t, HWND d) {
         t.pick(d, 1);
         t.click(d, kPlay);
         t.click(d, kStop);
         t.click(d, IDCANCEL);
       },
       0, kLoaded, false, {"play /snd/b.wav or default", "stop"}, {}},
      {"<() plays a typed path, and an empty field, with all sounds off", true,
       [](SoundDialogTest& t, HWND d) {
         t.type(d, "/t/typed.wav");
         t.click(d, kPlay);
         t.pick(d, 3);
         t.click(d, kPlay);
         t.click(d, IDCANCEL);
       },
       0, kLoaded, true, {"play /t/typed.wav or default", "play  or default"}, {}},
      {"Return in the list and in the field does nothing", false,
       [](SoundDialogTest& t, HWND d) {
         t.type(d, "/t/0.wav");
         t.backend().key(d, DialogKey::Return);
         t.backend().focus(GetDlgItem(d, kList));
         t.backend().key(d, DialogKey::Return);
         t.then([&t](HWND d) {
           EXPECT_EQ(t.backend().topDialog(), d) << "Return closed the dialog";
           t.click(d, IDCANCEL);
         });
       },
       0, kLoaded, false, {}, {}},
      {"a path chosen with 参照 fills the field and reaches the slot at 設定", false,
       [](SoundDialogTest& t, HWND d) {
         t.backend().fileAnswer = "/t/chosen.wav";
         t.click(d, kBrowse);
         t.then([&t](HWND d) {
           EXPECT_EQ(t.shown(d, kField), "/t/chosen.wav");
           EXPECT_STREQ(t.effect->soundSet[0].FileName, "/snd/a.wav") << "stored before the fields are";
           EXPECT_EQ(t.check(d, kUse), 1);
           t.click(d, kSet);
         });
       },
       1, slotsWith({{0, "1/t/chosen.wav"}}), false, {}, {}},
      {"a cancelled 参照 keeps the field", false,
       [](SoundDialogTest& t, HWND d) {
         t.type(d, "/t/typed.wav");
         t.backend().fileAnswer = std::nullopt;
         t.click(d, kBrowse);
         t.click(d, kSet);
       },
       1, slotsWith({{0, "1/t/typed.wav"}}), false, {}, {}},
      {"the longest path a slot holds is taken whole", false,
       [](SoundDialogTest& t, HWND d) {
         t.type(d, kLongest);
         t.pick(d, 4);
         t.click(d, kSet);
       },
       1, slotsWith({{0, "1" + kLongest}}), false, {}, {}},
      // Refused paths: the user is told, and nothing is cut or dropped.
      {"a typed path one byte too long is refused at 設定 and at <()", false,
       [](SoundDialogTest& t, HWND d) {
         t.type(d, kTooLong);
         t.click(d, kSet);
         t.click(d, kPlay);
         t.then([&t](HWND d) {
           EXPECT_EQ(t.backend().topDialog(), d) << "the refusal closed the dialog";
           EXPECT_EQ(GetFocus(), GetDlgItem(d, kField)) << "the field is not there to be mended";
           t.click(d, IDCANCEL);
         });
       },
       0, kLoaded, false, {}, {"パスが長すぎます。", "パスが長すぎます。"}},
      {"a typed character code page 932 lacks keeps the slot shown", false,
       [](SoundDialogTest& t, HWND d) {
         t.type(d, "/t/caf\xC3\xA9.wav");
         t.pick(d, 2);
         t.then([&t](HWND d) {
           EXPECT_EQ(t.selection(d), 0) << "the list left the slot whose path was refused";
           EXPECT_EQ(t.shown(d, kField), "/t/caf\xC3\xA9.wav");
           // Mended, the path is taken with the next selection.
           t.type(d, "/t/cafe.wav");
           t.pick(d, 2);
           t.click(d, kSet);
         });
       },
       1, slotsWith({{0, "1/t/cafe.wav"}}), false, {}, {"パスに使えない文字が含まれています。"}},
      {"a chosen path with a line break is refused", false,
       [](SoundDialogTest& t, HWND d) {
         t.backend().fileAnswer = "/t/a\nb.wav";
         t.click(d, kBrowse);
         t.then([&t](HWND d) {
           EXPECT_EQ(t.shown(d, kField), "/snd/a.wav");
           t.click(d, kSet);
         });
       },
       1, kLoaded, false, {}, {"パスに改行が含まれています。"}},
      {"a chosen path too long for a slot is refused", false,
       [](SoundDialogTest& t, HWND d) {
         t.backend().fileAnswer = kTooLong;
         t.click(d, kBrowse);
         t.click(d, IDCANCEL);
       },
       0, kLoaded, false, {}, {"パスが長すぎます。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    effect->AllStop = c.allStopBefore ? 1 : 0;
    nkvl_test::RecordingSoundBackend sound;
    then([&](HWND d) { c.act(*this, d); });
    EXPECT_EQ(effect->ChangeDialog(), c.result);
    EXPECT_TRUE(backend().dialogs.empty()) << "the dialog stays";
    EXPECT_EQ(effect->status, c.result);
    EXPECT_EQ(slots(), c.after);
    EXPECT_EQ(effect->AllStop, c.allStopAfter ? 1 : 0);
    if (c.result == 1) {
      ExpectSaved();
    } else {
      EXPECT_EQ(nkvl_test::WinIni(), stored) << "a cancel wrote the profile";
    }
    EXPECT_EQ(sound.calls, c.sounds);
    EXPECT_EQ(boxTexts(), c.boxes);
    for (const auto& box : backend().boxes) EXPECT_EQ(box.caption, "効果音・ＢＧＭ");
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(effect->soundSet[i].SoundName, kNames[i]);
  }
}

// The first opening shows slot 0 in the dialog of the template, and the file-open
// dialog asks for existing WAVE files from the working directory.
TEST_F(SoundDialogTest, FirstOpeningShowsSlotZeroAndBrowsesForWaveFiles) {
  then([&](HWND d) {
    const auto& dialog = backend().dialogs[d];
    EXPECT_EQ(dialog.traits.caption, "効果音・ＢＧＭ");
    EXPECT_EQ(dialog.traits.owner, owner);
    EXPECT_FALSE(IsWindowEnabled(owner)) << "the owner takes input under the dialog";
    // 196 x 119 dialog units of an 8 x 16 system font.
    EXPECT_EQ(dialog.traits.rect.right - dialog.traits.rect.left, 392);
    EXPECT_EQ(dialog.traits.rect.bottom - dialog.traits.rect.top, 238);
    std::vector<std::string> texts;
    for (HWND ctl : dialog.controls) texts.push_back(backend().controls[ctl].state.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"", "設定", "Cancel", "設定するサウンド",
                                               "この効果音を使用", "/snd/a.wav", "サウンドファイル", "全効果音の禁止",
                                               "参照", "<()", "Test:", "X"}));
    const auto& list = backend().controls[GetDlgItem(d, kList)].state;
    EXPECT_EQ(list.items, (std::vector<std::string>{"Field 衝撃音(六角)", "Field 衝撃音(八角)", "Field 衝撃音(ミニ)",
                                                    "Field 展開音", "Field 消失音"}));
    EXPECT_EQ(list.selection, 0);
    EXPECT_EQ(check(d, kUse), 1);
    EXPECT_EQ(check(d, kDisableAll), 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, kList));
    EXPECT_EQ(GetWindowLongPtr(d, DWL_USER), reinterpret_cast<LONG_PTR>(effect.get()));

    backend().fileAnswer = std::nullopt;
    click(d, kBrowse);
    backend().key(d, DialogKey::Escape);
  });
  EXPECT_EQ(effect->ChangeDialog(), 0);
  EXPECT_EQ(SEDLG_LONG, reinterpret_cast<LONG_PTR>(effect.get()));
  EXPECT_TRUE(IsWindowEnabled(owner));
  ASSERT_EQ(backend().fileDialogs.size(), 1u);
  const platform::FileDialogRequest& request = backend().fileDialogs[0];
  using Filters = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(request.filters, (Filters{{"サウンドファイル", "*.wav"}}));
  EXPECT_EQ(request.filterIndex, 0);
  EXPECT_EQ(request.directory, nkvl_test::TestWorkDir());
  EXPECT_EQ(request.fileName, "");
  EXPECT_EQ(request.title, "") << "the platform's own title";
  EXPECT_TRUE(request.pathMustExist);
  EXPECT_TRUE(request.fileMustExist);
  EXPECT_EQ(request.maxBytes, 499u);
}

// The next opening shows the slot shown when the dialog closed, set or cancelled.
TEST_F(SoundDialogTest, TheShownSlotSurvivesSetAndCancel) {
  for (const int button : {kSet, IDCANCEL}) {
    SCOPED_TRACE(button == kSet ? "設定" : "Cancel");
    Reset();
    then([&](HWND d) {
      pick(d, 2);
      click(d, button);
    });
    effect->ChangeDialog();
    EXPECT_EQ(effect->dlgnow, 2);
    then([&](HWND d) {
      EXPECT_EQ(selection(d), 2);
      EXPECT_EQ(shown(d, kField), "/snd/c.wav");
      EXPECT_EQ(check(d, kUse), 0);
      click(d, IDCANCEL);
    });
    effect->ChangeDialog();
    EXPECT_EQ(effect->dlgnow, 2);
  }
}

// A set the profile refuses (here: a win.ini its owner made read-only) is said
// once, naming the file and the reason; the slots hold for the run, the file is as
// it was.
TEST_F(SoundDialogTest, ASetTheProfileRefusesIsSaidAndTheSlotsHoldForTheRun) {
  const std::string ini = nkvl_test::TestWindowsDir() + "/win.ini";
  chmod(ini.c_str(), 0400);
  then([&](HWND d) { type(d, "/new.wav"); });
  then([&](HWND d) { click(d, kSet); });
  EXPECT_EQ(effect->ChangeDialog(), 1);
  EXPECT_EQ(slots()[0], kLoaded[0].substr(0, 1) + "/new.wav");
  EXPECT_EQ(nkvl_test::WinIni(), stored);
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                            "設定ファイル " + ini + " に保存できません(書き込みが許可されていません)。"
                            "新しい効果音の設定はこのプログラムを終了するまで使われますが、保存されていないため、"
                            "次に起動したときは前の設定に戻ります。"}));
  EXPECT_EQ(backend().boxes[0].caption, "効果音・ＢＧＭ");
}

// A dialog that cannot be made (here: no window handle left) gives -1, which
// counts as a set: the unchanged slots are written.
TEST_F(SoundDialogTest, AFailedDialogWritesTheUnchangedSlots) {
  GetDesktopWindow();  // made on first use, as every start does before any dialog
  std::vector<HWND> filler;
  while (const HWND w = nkvl_test::MakeTestWindow(1, 1)) filler.push_back(w);
  const int result = effect->ChangeDialog();
  for (HWND w : filler) DestroyWindow(w);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(slots(), kLoaded);
  ExpectSaved();
}

// What the test buttons play, as SDL's disk driver captures it (44.1 kHz, in real
// time while the device is open; started afresh when it opens).
class DialogPlaybackTest : public SoundDialogTest {
 public:
  void SetUp() override {
    capturePath_ = nkvl_test::TestWorkDir() + "/capture.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capturePath_.c_str(), 1);
    sdl_.emplace();
    platform::SetSoundBackend(&*sdl_);
    SoundDialogTest::SetUp();
  }
  void TearDown() override {
    SoundDialogTest::TearDown();
    platform::SetSoundBackend(nullptr);
    sdl_.reset();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }

  nkvl_test::Capture capture() const { return nkvl_test::ReadCapture(capturePath_); }
  // The capture once done holds, or after 5 s.
  nkvl_test::Capture waitFor(const std::function<bool(const nkvl_test::Capture&)>& done) const {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    nkvl_test::Capture c = capture();
    while (!done(c) && Clock::now() < deadline) c = capture();
    return c;
  }
  // Until a sound has begun after `from` and ended 100 ms ago.
  nkvl_test::Capture pastSound(std::size_t from) const {
    return waitFor([=](const nkvl_test::Capture& c) {
      const std::size_t end = c.endOfSound(from);
      return end > from && c.frames() >= end + nkvl_test::Frames(100);
    });
  }
  static std::size_t Length(const nkvl_test::Capture& c, std::size_t from) {
    return c.endOfSound(from) - c.startOfSound(from);
  }

  using Clock = std::chrono::steady_clock;
  std::string capturePath_;
  std::optional<platform::audio::SdlSoundBackend> sdl_;
};

// "<()" plays whatever the field names, whatever the slot's mark and the master
// switch say, and the default sound when that is nothing that plays; a file that
// would hold a read (a FIFO) or a large allocation never holds the dialog.
TEST_F(DialogPlaybackTest, PlayTakesTheFieldOrGivesTheDefaultSoundAtOnce) {
  const std::string dir = nkvl_test::TestWorkDir();
  const std::string wave = dir + "/test.wav";
  nkvl_test::WriteSquareWave(wave, 300, 20000);
  ASSERT_EQ(mkfifo((dir + "/fifo.wav").c_str(), 0600), 0);
  std::filesystem::create_directory(dir + "/folder.wav");
  nkvl_test::WriteSquareWave(dir + "/huge.wav", 100, 20000);
  std::filesystem::resize_file(dir + "/huge.wav", platform::audio::kMaxSoundFileBytes + 1);
  struct Case {
    const char* name;
    std::string path;  // in slot 0, shown when the dialog opens
    std::int16_t used, allStop;
    bool file;  // the file plays, else the default sound
  } cases[] = {
      {"the slot is not used", wave, 0, 0, true},
      {"all sounds are disabled", wave, 1, 1, true},
      {"an empty field", "", 1, 0, false},
      {"a file that is missing", dir + "/missing.wav", 1, 0, false},
      {"a FIFO", dir + "/fifo.wav", 1, 0, false},
      {"a directory", dir + "/folder.wav", 1, 0, false},
      {"a file over the size cap", dir + "/huge.wav", 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    std::snprintf(effect->soundSet[0].FileName, sizeof effect->soundSet[0].FileName, "%s", c.path.c_str());
    effect->soundSet[0].SoundOnOff = c.used;
    effect->AllStop = c.allStop;
    std::size_t from = 0;
    Clock::time_point pressed;
    then([&](HWND d) {
      from = capture().frames();
      pressed = Clock::now();
      click(d, kPlay);
      then([&](HWND d) {
        EXPECT_LT(Clock::now() - pressed, std::chrono::seconds(1)) << "the dialog waited for the sound";
        const nkvl_test::Capture sound = pastSound(from);
        if (c.file) {
          EXPECT_GT(sound.loudest(from), 15000);
          EXPECT_NEAR(double(Length(sound, from)), double(nkvl_test::Frames(300)), double(nkvl_test::Frames(10)));
        } else {
          // 150 ms at under a third of full scale.
          EXPECT_GT(sound.loudest(from), 5000);
          EXPECT_LT(sound.loudest(from), 11000);
          EXPECT_NEAR(double(Length(sound, from)), double(nkvl_test::Frames(150)), double(nkvl_test::Frames(10)));
        }
        click(d, IDCANCEL);
      });
    });
    EXPECT_EQ(effect->ChangeDialog(), 0);
  }
}

// A test sound plays on after the dialog has closed, unless "X" stopped it or
// "設定" switched all sounds off.
TEST_F(DialogPlaybackTest, TestSoundOutlivesTheDialogUnlessStopped) {
  const std::string wave = nkvl_test::TestWorkDir() + "/long.wav";
  nkvl_test::WriteSquareWave(wave, 1500, 20000);
  struct Case {
    const char* name;
    std::function<void(DialogPlaybackTest&, HWND)> close;
    bool stopped;
  } cases[] = {
      {"Cancel", [](DialogPlaybackTest& t, HWND d) { t.click(d, IDCANCEL); }, false},
      {"設定", [](DialogPlaybackTest& t, HWND d) { t.click(d, kSet); }, false},
      {"X, then Cancel",
       [](DialogPlaybackTest& t, HWND d) {
         t.click(d, kStop);
         t.click(d, IDCANCEL);
       },
       true},
      {"全効果音の禁止 and 設定",
       [](DialogPlaybackTest& t, HWND d) {
         t.click(d, kDisableAll);
         t.click(d, kSet);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    std::snprintf(effect->soundSet[0].FileName, sizeof effect->soundSet[0].FileName, "%s", wave.c_str());
    std::size_t from = 0;
    then([&](HWND d) {
      from = capture().frames();
      click(d, kPlay);
      then([&](HWND d) {
        const nkvl_test::Capture started =
            waitFor([&](const nkvl_test::Capture& now) { return now.startOfSound(from) < now.frames(); });
        ASSERT_LT(started.startOfSound(from), started.frames()) << "no test sound";
        c.close(*this, d);
      });
    });
    effect->ChangeDialog();
    const nkvl_test::Capture sound = pastSound(from);
    if (c.stopped) {
      EXPECT_LT(Length(sound, from), nkvl_test::Frames(1000));
    } else {
      EXPECT_NEAR(double(Length(sound, from)), double(nkvl_test::Frames(1500)), double(nkvl_test::Frames(10)));
    }
  }
}

// The lock window's sound command opens the dialog over it, and what is set there
// plays at the next press.
TEST(SoundCommand, OpensTheDialogOverTheLockWindow) {
  nkvl_test::Harness w;
  w.soundEffect = new SoundEffect(nullptr, w.hWnd, profile::kSection, kNames, 5);
  auto& backend = platform::headless::Instance();
  const std::string path = nkvl_test::TestWorkDir() + "/deploy.wav";
  backend.then([&] {
    const HWND d = backend.topDialog();
    EXPECT_EQ(backend.dialogs[d].traits.owner, w.hWnd);
    EXPECT_FALSE(IsWindowEnabled(w.hWnd));
    backend.pick(GetDlgItem(d, kList), 3);
    backend.replaceText(GetDlgItem(d, kField), path);
    backend.click(GetDlgItem(d, kUse));
    backend.click(GetDlgItem(d, kSet));
  });
  ShowWindow(w.hWnd, SW_SHOWMINIMIZED);  // the commands come from the icon
  EXPECT_EQ(w.WndProc(WM_SYSCOMMAND, SM_Sound, 0), 0);
  EXPECT_TRUE(backend.dialogs.empty());
  EXPECT_TRUE(IsWindowEnabled(w.hWnd));
  EXPECT_EQ(nkvl_test::ProfileValue(SlotKey(3)), "1" + path);
  nkvl_test::RecordingSoundBackend sound;
  w.soundEffect->PlaySound(3);
  EXPECT_EQ(sound.calls, Calls{"play " + path});
}

}  // namespace
