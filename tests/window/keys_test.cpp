// Keys typed through the X server (xdotool, XTEST) into the real window, against what the probe
// program reads: the `inkey` codes of its keys mode and the numbers of its prompt mode. Only the
// probe's standard output is read, so these tests run with a window manager and without one.
// Without DISPLAY they skip.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;
constexpr auto generous = 20s;

// The probe in one mode, its standard output read line by line.
class probe_program {
  public:
    explicit probe_program(const char* mode) {
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char* argv[] = {const_cast<char*>(WINDOW_PROBE), const_cast<char*>(mode), nullptr};
        if (posix_spawn(&pid_, WINDOW_PROBE, &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        out_ = out[0];
    }
    ~probe_program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
    }
    probe_program(const probe_program&) = delete;
    probe_program& operator=(const probe_program&) = delete;

    // The next line it writes; nothing when none comes in time or the probe has ended.
    std::optional<std::string> next_line(std::chrono::milliseconds timeout = generous) {
        auto deadline = clock_type::now() + timeout;
        for (;;) {
            if (auto end = text_.find('\n'); end != std::string::npos) {
                std::string line = text_.substr(0, end);
                text_.erase(0, end + 1);
                return line;
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
            pollfd ready{out_, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char buffer[512];
            ssize_t n = read(out_, buffer, sizeof buffer);
            if (n <= 0)
                return std::nullopt;
            text_.append(buffer, static_cast<std::size_t>(n));
        }
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string text_;
};

std::string output_of(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    return output;
}

class RealWindowKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display (run under xvfb-run)";
    }

    // Starts the probe and waits for its "ready" and its window.
    void start(const char* mode) {
        probe = std::make_unique<probe_program>(mode);
        ASSERT_EQ(probe->next_line(), "ready");
        auto deadline = clock_type::now() + generous;
        while (window.empty() && clock_type::now() < deadline) {
            std::string found = output_of("xdotool search --onlyvisible --name '^Untitled$'");
            window = found.substr(0, found.find('\n'));
            if (window.empty())
                std::this_thread::sleep_for(30ms);
        }
        ASSERT_FALSE(window.empty()) << "no window titled Untitled";
    }

    // Keys as xdotool names them, `delay` milliseconds apart, into the focused game window.
    void send(const std::string& keys, int delay = 30) {
        std::string command = "xdotool windowfocus --sync " + window + " key --delay " +
                              std::to_string(delay) + " " + keys + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // The lines the probe writes for `keys`: `keys` is followed by z, and the lines before the
    // one of z are taken, so that a key that gives nothing shows as no line.
    std::vector<std::string> lines_for(const std::string& keys, int delay = 30) {
        send(keys + " z", delay);
        std::vector<std::string> lines;
        for (;;) {
            std::optional<std::string> line = probe->next_line();
            if (!line) {
                lines.emplace_back("(no key z)");
                return lines;
            }
            if (*line == "key 122")
                return lines;
            lines.push_back(*line);
        }
    }

    std::unique_ptr<probe_program> probe;
    std::string window;
};

using lines = std::vector<std::string>;

// Keys typed at the probe's prompt and the number it reads.
struct prompt_case {
    const char* keys;
    const char* value;
};

TEST_F(RealWindowKeys, ModifiedKeysReadAsTheTranslationTableSays) {
    struct key_case {
        const char* keys;
        lines read;
    };
    const key_case cases[] = {
        // The key's own character with Ctrl: the table decides, not X's control mapping.
        {"ctrl+Return", {"key 10"}},
        {"ctrl+KP_Enter", {"key 10"}},
        {"ctrl+BackSpace", {"key 127"}},
        {"ctrl+Tab", {"key 0 148"}},
        {"ctrl+2", {"key 0 3"}},
        {"ctrl+space", {"key 32"}},
        {"ctrl+3", {}},
        {"ctrl+8", {}},
        {"ctrl+slash", {}},
        {"ctrl+1", {}},
        {"ctrl+semicolon", {}},
        {"ctrl+equal", {}},
        {"shift+Tab", {"key 0 15"}},
        {"ctrl+shift+Tab", {"key 0 148"}},
        // Keys that were right through freeglut's characters stay so.
        {"a", {"key 97"}},
        {"shift+a", {"key 65"}},
        {"Caps_Lock a Caps_Lock", {"key 65"}},
        {"Return", {"key 13"}},
        {"BackSpace", {"key 8"}},
        {"Tab", {"key 9"}},
        {"Escape", {"key 27"}},
        {"space", {"key 32"}},
        {"ctrl+a", {"key 1"}},
        {"ctrl+shift+y", {"key 25"}},
        {"ctrl+bracketleft", {"key 27"}},
        {"ctrl+backslash", {"key 28"}},
        {"ctrl+bracketright", {"key 29"}},
        {"ctrl+braceright", {"key 29"}},
        {"ctrl+6", {"key 30"}},
        {"ctrl+asciicircum", {"key 30"}},
        {"ctrl+minus", {"key 31"}},
        {"ctrl+underscore", {"key 31"}},
        {"ctrl+Escape", {"key 27"}},
        {"alt+a", {"key 0 30"}},
        {"alt+shift+a", {"key 0 30"}},
        {"alt+1", {"key 0 120"}},
        {"alt+0", {"key 0 129"}},
        {"alt+minus", {"key 0 130"}},
        {"alt+BackSpace", {"key 0 14"}},
        {"F1", {"key 0 59"}},
        {"shift+F1", {"key 0 84"}},
        {"ctrl+F10", {"key 0 103"}},
        {"F11", {"key 0 133"}},
        {"alt+F12", {"key 0 140"}},
        {"Up", {"key 0 72"}},
        {"ctrl+Left", {"key 0 115"}},
        {"Home End Prior Next Insert",
         {"key 0 71", "key 0 79", "key 0 73", "key 0 81", "key 0 82"}},
        {"Delete", {"key 0 83"}},
        {"ctrl+Delete", {"key 0 147"}},
        // The keypad, with Num Lock off (as the server starts) and on.
        {"KP_End KP_Up KP_Delete", {"key 0 79", "key 0 72", "key 0 83"}},
        {"KP_Enter KP_Add", {"key 13", "key 43"}},
        {"Num_Lock KP_End KP_Up KP_Delete Num_Lock", {"key 49", "key 56", "key 46"}},
    };
    ASSERT_NO_FATAL_FAILURE(start("keys"));
    for (const auto& c : cases)
        EXPECT_EQ(lines_for(c.keys), c.read) << c.keys;
}

// Sent a millisecond apart or at once, the keys are read in the order they were typed.
TEST_F(RealWindowKeys, FastKeysWithModifiersArriveInOrder) {
    ASSERT_NO_FATAL_FAILURE(start("keys"));
    for (int delay : {1, 0}) {
        SCOPED_TRACE("delay " + std::to_string(delay));
        EXPECT_EQ(lines_for("ctrl+Return shift+Tab 1 ctrl+BackSpace alt+a ctrl+2 F1 a", delay),
                  (lines{"key 10", "key 0 15", "key 49", "key 127", "key 0 30", "key 0 3",
                         "key 0 59", "key 97"}));
    }
}

// At a prompt Ctrl+Enter (10) is ignored and Ctrl+Backspace (127) refused: the entry stays.
TEST_F(RealWindowKeys, CtrlEnterAndCtrlBackspaceLeaveThePromptEntryAsItIs) {
    const prompt_case cases[] = {
        {"1 ctrl+Return 2 Return", "value 12"},
        {"1 ctrl+KP_Enter 2 Return", "value 12"},
        {"1 2 ctrl+BackSpace Return", "value 12"},
        {"1 2 BackSpace Return", "value 1"},
        {"1 ctrl+m", "value 1"},
        {"1 2 ctrl+h Return", "value 1"},
    };
    ASSERT_NO_FATAL_FAILURE(start("prompt"));
    for (const auto& c : cases) {
        send(c.keys);
        EXPECT_EQ(probe->next_line(), std::string(c.value)) << c.keys;
    }
}

// Pause reaches the key handler in order with the other keys: the key right after it is
// swallowed, at any speed.
TEST_F(RealWindowKeys, PauseSwallowsExactlyTheNextKeyAtAnySpeed) {
    const prompt_case cases[] = {
        {"Pause 1 2 3 Return", "value 23"},
        {"1 Pause 2 3 Return", "value 13"},
        {"Pause Pause 1 2 3 Return", "value 23"},
        {"Pause shift+Tab 1 2 Return", "value 12"},
        {"1 2 Pause ctrl+BackSpace 3 Return", "value 123"},
    };
    ASSERT_NO_FATAL_FAILURE(start("prompt"));
    for (int delay : {30, 5, 1, 0}) {
        for (const auto& c : cases) {
            send(c.keys, delay);
            EXPECT_EQ(probe->next_line(), std::string(c.value)) << c.keys << ", delay " << delay;
        }
    }
}

// The pause also holds the program at its statement checks; the swallowed key is never read.
TEST_F(RealWindowKeys, PausedProgramNeverReadsTheKeyThatEndsThePause) {
    ASSERT_NO_FATAL_FAILURE(start("keys"));
    for (int delay : {30, 1, 0}) {
        SCOPED_TRACE("delay " + std::to_string(delay));
        EXPECT_EQ(lines_for("a Pause b c Pause Pause d e", delay),
                  (lines{"key 97", "key 99", "key 101"}));
    }
}

// Runs of keys, modifiers and pauses sent at once: every key is read, in order, except the one
// right after each Pause (a Pause while paused keeps the pause).
TEST_F(RealWindowKeys, RandomRunsOfKeysAndPausesReadInOrder) {
    struct token {
        const char* keys;
        const char* read;  // nullptr: Pause
    };
    const token tokens[] = {
        {"a", "key 97"},           {"b", "key 98"},           {"shift+c", "key 67"},
        {"ctrl+Return", "key 10"}, {"shift+Tab", "key 0 15"}, {"ctrl+BackSpace", "key 127"},
        {"alt+d", "key 0 32"},     {"Left", "key 0 75"},      {"Pause", nullptr},
        {"Pause", nullptr},
    };
    ASSERT_NO_FATAL_FAILURE(start("keys"));
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(tokens) - 1);
    for (int run = 0; run < 20; ++run) {
        std::string keys;
        lines read;
        bool paused = false;
        for (int i = 0; i < 12; ++i) {
            const token& t = tokens[pick(random)];
            keys += std::string(keys.empty() ? "" : " ") + t.keys;
            if (!t.read)
                paused = true;
            else if (paused)
                paused = false;
            else
                read.emplace_back(t.read);
        }
        if (paused)
            keys += " x";  // ends the pause before the z that closes the run
        EXPECT_EQ(lines_for(keys, 0), read) << keys;
    }
}

}  // namespace
