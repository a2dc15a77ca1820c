// Drives the real windows headless: the platform services are replaced by a
// fake whose dialogs answer at once, whose clock the test sets and whose wait
// returns immediately, and the audio player by one that records what it is
// asked to play. Each test has a riff library of its own (TOKS_LIBRARY), so
// nothing a test keeps or practises reaches another test or the user's.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "audio/AudioModule.h"
#include "shell/Application.h"
#include "shell/Platform.h"
#include "shell/Preview.h"
#include "shell/SaveDialog.h"
#include "shell/Unit1.h"
#include "shell/Unit2.h"
#include "shell/Unit3.h"
#include "shell/Unit4.h"
#include "support/TempFolder.h"

class FakePlatform final : public Platform {
public:
    void ShowMessage(QWidget*, const QString& caption, const QString& text) override {
        messageCaptions.push_back(caption);
        messages.push_back(text);
    }
    // The main text goes with the other messages; the details beside it.
    void ShowDetailedMessage(QWidget* parent, const QString& caption, const QString& text,
                             const QString& details) override {
        ShowMessage(parent, caption, text);
        messageDetails.resize(messages.size() - 1);
        messageDetails.push_back(details);
    }
    void ShowError(QWidget*, const QString& caption, const QString& text) override {
        errorCaptions.push_back(caption);
        errors.push_back(text);
    }
    std::optional<QString> RunSaveDialog(QWidget*, const QString& fileName,
                                         const SaveDialogLook& look) override {
        ++dialogRuns;
        dialogLooks.push_back(look);
        dialogStartedAt = fileName;
        return dialogAnswer;
    }
    void Wait(int milliseconds) override {
        waitedMilliseconds.push_back(milliseconds);
        if (onWait) {
            onWait();
        }
        now += secondsPerWait;
    }
    void DiscardPendingInput() override { ++inputDiscards; }
    std::int64_t NowSeconds() override { return now; }

    std::vector<QString> messages;
    std::vector<QString> messageCaptions;
    std::vector<QString> messageDetails;  // empty for messages without details
    std::vector<QString> errors;
    std::vector<QString> errorCaptions;
    std::optional<QString> dialogAnswer;
    std::vector<SaveDialogLook> dialogLooks;
    int dialogRuns = 0;
    QString dialogStartedAt;
    std::vector<int> waitedMilliseconds;
    std::function<void()> onWait;
    std::int64_t now = 1'700'000'000;
    std::int64_t secondsPerWait = 1;
    int inputDiscards = 0;
};

// The audio player: records what it was asked to play; the test ends a
// playback with EndPlayback.
class FakeAudioPlayer final : public AudioPlayer {
public:
    AudioStart Play(const sound::Audio& audio, const AudioLoop& loop,
                    std::function<void(AudioEnd)> ended) override {
        Stop();
        loops.push_back(loop);
        if (audioStart != AudioStart::Playing) {
            return audioStart;
        }
        played.push_back(audio.samples);
        playbackEnded = std::move(ended);
        return AudioStart::Playing;
    }
    void SetLooping(bool looping) override { loopingChanges.push_back(looping); }
    // As the real output, a playback stopped once its sound was heard says
    // so (AudioEnd::Stopped); `heardBeforeStop` says whether it was.
    void Stop() override {
        if (playbackEnded) {
            ++stops;
            auto ended = std::move(playbackEnded);
            playbackEnded = nullptr;
            streamSupply = nullptr;
            if (heardBeforeStop) {
                ended(AudioEnd::Stopped);
            }
        }
    }
    // A stream: its supply is kept; the test takes pieces with TakePieces.
    AudioStart PlayStream(AudioSupply supply, std::function<void(AudioEnd)> ended) override {
        Stop();
        ++streams;
        if (audioStart != AudioStart::Playing) {
            return audioStart;
        }
        streamSupply = std::move(supply);
        pieces.clear();
        heardFrame = 0;
        playbackEnded = std::move(ended);
        TakePieces(0);
        return AudioStart::Playing;
    }
    std::uint64_t HeardFrame() override { return IsPlaying() ? heardFrame : 0; }
    // Asks the stream for pieces, as the output does, until the next one
    // starts beyond `frame`; false once the stream has no more.
    bool TakePieces(std::uint64_t frame) {
        while (streamSupply && (pieces.empty() || pieces.back().next <= frame)) {
            std::optional<AudioPiece> piece = streamSupply();
            if (!piece) {
                streamSupply = nullptr;
                return false;
            }
            pieces.push_back(std::move(*piece));
        }
        return static_cast<bool>(streamSupply);
    }
    bool IsPlaying() const { return static_cast<bool>(playbackEnded); }
    void EndPlayback(AudioEnd end = AudioEnd::Finished) {
        auto ended = std::move(playbackEnded);
        playbackEnded = nullptr;
        ASSERT_TRUE(ended) << "nothing is playing";
        ended(end);
    }

    std::vector<AudioLoop> loops;      // how each playback was to repeat
    std::vector<bool> loopingChanges;  // SetLooping, in order
    AudioStart audioStart = AudioStart::Playing;
    std::vector<std::vector<std::int16_t>> played;  // the samples of each playback
    int stops = 0;                                  // playbacks stopped before their end
    bool heardBeforeStop = true;
    std::function<void(AudioEnd)> playbackEnded;
    int streams = 0;  // PlayStream calls
    AudioSupply streamSupply;
    std::vector<AudioPiece> pieces;  // the pieces of the last stream
    std::uint64_t heardFrame = 0;
};

class ShellTest : public testing::Test {
protected:
    void SetUp() override {
        qputenv("TOKS_LIBRARY", QString::fromStdU16String(LibraryFile().u16string()).toLocal8Bit());
        Application->SetServices(&fake);
        Application->SetPlayer(&player);
        Application->CreateForms();
        // No audio module unless a test gives one: whatever is installed on
        // the machine stays out of the tests.
        Form1->Preview->Module = [](QString* problem) -> AudioModule* {
            if (problem != nullptr) {
                *problem = QStringLiteral("no module in this test");
            }
            return nullptr;
        };
        Form1->show();
    }
    void TearDown() override {
        Application->DestroyForms();
        Application->SetServices(nullptr);
        Application->SetPlayer(nullptr);
    }

    QStringList Lines() const {
        QStringList lines;
        for (int row = 0; row < Form1->ListBox1->count(); ++row) {
            lines << Form1->ListBox1->item(row)->text();
        }
        return lines;
    }

    // Presses the generate button with the given count and note count.
    void Generate(const QString& count, int notes = 8) {
        Form1->Edit1->setText(count);
        Form1->ComboBox1->setCurrentIndex(notes - 1);
        Form1->Button1->click();
    }

    std::filesystem::path LibraryFile() const { return libraryFolder / "library.sqlite3"; }

    toks_test::TempFolder libraryFolder{"toks-shell-library"};
    FakePlatform fake;
    FakeAudioPlayer player;
};

inline const QStringList kFiveLines = {"Riff1: E(1/4) G#(1/8) A(1) D#(1/2) ", "Riff2: C(1/8) ",
                                       "Riff3: F(1) F#(1/2) ", "Riff4: B(1/4) ",
                                       "Riff5: D(1/8) C#(1) "};

// The Main window with kFiveLines in its list, for the commands that save or
// carry the selected lines, and a fresh folder to save them into.
class SavingTest : public ShellTest {
protected:
    explicit SavingTest(const std::string& folderPrefix) : folder(folderPrefix) {}

    void SetUp() override {
        ShellTest::SetUp();
        Form1->ListBox1->addItems(kFiveLines);
    }

    void Select(std::initializer_list<int> rows) {
        for (const int row : rows) {
            Form1->ListBox1->item(row)->setSelected(true);
        }
    }

    // The answer the save dialog gives next.
    void ChooseInDialog(const std::filesystem::path& path) {
        fake.dialogAnswer = QString::fromStdU16String(path.u16string());
    }

    toks_test::TempFolder folder;
};
