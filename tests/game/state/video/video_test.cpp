/*
 * Runs video playback against shell scripts that stand in for ffprobe, ffmpeg and ffplay, found
 * through a replaced PATH. A start finds the file, probes it, launches the decoder and then, if
 * there is volume, the sound. Decoded frames pass through a bounded channel to video_advance,
 * which picks the newest one due, and video_step turns it into an image update. The timing tests
 * leave out the processes and fill the channel by hand, so elapsed time is exact. PATH belongs to
 * the whole process, so rigs may only overlap when nested.
 */
#include "game/state/video/video.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace kelbo::game {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A game folder with an "anim" folder, and a folder of stand-ins for the
// outside programs that is the whole search path: each writes its
// arguments (one a line) and its process id beside itself.
class VideoRig {
  public:
    // The process id keeps test programs running side by side apart, and the counter does so for
    // rigs within one program. Clearing the folder first removes what an earlier process with the
    // same id may have left.
    VideoRig() {
        static std::atomic<int> counter{0};
        root_ = fs::temp_directory_path() /
                ("kelbo-video-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(root_);
        fs::create_directories(root_ / "game/anim");
        fs::create_directories(root_ / "bin");
        const char* old = std::getenv("PATH");
        // The value is copied before PATH is replaced, because setenv may invalidate the pointer
        // that getenv returned.
        old_path_ = old ? old : "";
        ::setenv("PATH", bin().c_str(), 1);
        video("intro_01.SMK");
    }
    ~VideoRig() {
        ::setenv("PATH", old_path_.c_str(), 1);
        // The overload with an error code does not throw, which matters in a destructor: a failed
        // removal leaves a folder behind instead of ending the test program.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path game() const { return root_ / "game"; }
    fs::path bin() const { return root_ / "bin"; }
    void video(const std::string& name) const { std::ofstream(game() / "anim" / name) << "smk"; }

    // A stand-in that writes its process id and then its arguments (the
    // arguments file appears whole, last), then runs `body` (sh, with the
    // usual tools).
    void program(const std::string& name, const std::string& body) const {
        const fs::path p = bin() / name;
        std::ofstream(p) << "#!/bin/sh\nPATH=/usr/bin:/bin\nd='" << bin().string() << "'\n"
                         << "echo $$ > \"$d/" << name << ".pid\"\n"
                         << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/" << name
                         << ".args.tmp\"\nmv \"$d/" << name << ".args.tmp\" \"$d/" << name
                         << ".args\"\n"
                         << body << "\n";
        // Without the execute permission the file could not be started as a program.
        fs::permissions(p, fs::perms::owner_all);
    }
    void prober(const std::string& line) const {
        // The line goes through a file so that the shell neither interprets nor changes it. The
        // warning on standard error shows that the caller keeps that stream out of the text it
        // parses.
        std::ofstream(bin() / "probe.out") << line;
        program("ffprobe", "cat \"$d/probe.out\"; echo 'a warning' >&2");
    }
    // A decoder that writes `frames` whole frames (frame k filled with the
    // byte k) and then, when `hold`, stays until it is killed.
    void decoder(int frames, bool hold = false) const {
        std::ofstream out(bin() / "frames.raw", std::ios::binary);
        for (int k = 0; k < frames; ++k) {
            const std::string frame(kVideoFrameBytes, static_cast<char>(k));
            out.write(frame.data(), static_cast<std::streamsize>(frame.size()));
        }
        // With exec the sleeper takes over the shell's process id, so killing that id leaves no
        // child behind. While it sleeps, the pipe stays open and the reader sees no end of the
        // stream.
        program("ffmpeg", std::string("cat \"$d/frames.raw\"") + (hold ? "; exec sleep 60" : ""));
    }
    void player() const { program("ffplay", "exec sleep 60"); }
    void standard(int frames = 3, bool hold = false) const {
        prober("320,240,15/1\n");
        decoder(frames, hold);
        player();
    }

    // The arguments a stand-in was started with, once it has written them.
    std::optional<std::vector<std::string>> args_of(const std::string& name,
                                                    std::chrono::milliseconds wait = 5s) const {
        // The program runs beside the test and may not have written its arguments when the start
        // returns, so the file is polled every 5 ms. None after the wait means that the program
        // was not started or did not get that far.
        const auto until = std::chrono::steady_clock::now() + wait;
        const fs::path p = bin() / (name + ".args");
        while (!fs::exists(p) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        if (!fs::exists(p)) return std::nullopt;
        std::ifstream in(p);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Removing both files makes the next args_of wait for a newly started process instead of
    // reading the files of the previous one.
    void forget(const std::string& name) const {
        fs::remove(bin() / (name + ".args"));
        fs::remove(bin() / (name + ".pid"));
    }

  private:
    fs::path root_;
    std::string old_path_;
};

// Signal 0 delivers nothing and only asks whether the process exists; an error other than ESRCH,
// such as a missing permission, still means that it does. Ids of 0 and below are excluded because
// kill would address process groups. A killed child that has not been waited for still counts as
// alive, so the tests also require that it was reaped.
bool alive(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

// A start is refused without an image to play in, so most tests need some id here. The 7 is
// arbitrary and is looked for again in the image updates.
VideoState with_image() {
    VideoState v;
    v.image = 7;
    return v;
}

TEST(VideoProbe, OutputsAndTheirFilters) {
    const std::string fit =
        "scale=640:480:force_original_aspect_ratio=decrease,pad=640:480:(ow-iw)/2:(oh-ih)/2,fps=";
    struct Case {
        std::string output;
        std::optional<std::string> filter;  // none: the probe is refused
    };
    // A 1280 by 480 picture is squeezed to 640 by 480, where keeping its shape would leave bars.
    // The rate is a fraction: 30000/1001 gives 29.97003, a missing or zero denominator leaves the
    // numerator, and unusable results such as 0/0, 1/1, 1e50 or nan become 12. Space around the
    // line and extra fields are accepted, but space inside it, a minus sign, a missing rate or a
    // non-number refuses the probe.
    for (const Case& c : std::vector<Case>{
             {"640,480,15/1", fit + "15"},
             {"1280,480,25/1\n", "scale=640:480,fps=25"},
             {"8,8,15/1", fit + "15"},
             {"320,240,30000/1001", fit + "29.97003"},
             {"320,240,25", fit + "25"},
             {"320,240,0/0", fit + "12"},
             {"320,240,1/1", fit + "12"},
             {"320,240,24/0", fit + "24"},
             {"320,240,1e50", fit + "12"},
             {"320,240,2.5e1/1.0", fit + "25"},
             {"320,240,nan", fit + "12"},
             {"  +320,240,30/1,extra \r\n", fit + "30"},
             {"320,240", std::nullopt},
             {"abc,240,15/1", std::nullopt},
             {"-320,240,15/1", std::nullopt},
             {"320, 240,15/1", std::nullopt},
             {"320,240,15/x", std::nullopt},
             {"", std::nullopt},
         }) {
        const auto probe = parse_video_probe(c.output);
        ASSERT_EQ(probe.has_value(), c.filter.has_value()) << c.output;
        if (probe) {
            EXPECT_EQ(video_filter(probe->width, probe->height, video_fps(probe->rate)), *c.filter)
                << c.output;
        }
    }
    EXPECT_EQ(video_fps(INFINITY), 12.0f);
    EXPECT_EQ(video_fps(NAN), 12.0f);
}

TEST(VideoVolume, MasterTimesEffects) {
    struct Case {
        audio::AudioSettings settings;
        int volume;
    };
    // The first and third numbers are multiplied as percentages: 50 and 30 give 15. The second has
    // no effect, as the row with 0 and 99 shows. The flag silences everything, and settings above
    // 100 end at 100.
    for (const Case& c : std::vector<Case>{{{50, 100, 30, false}, 15},
                                           {{100, 0, 99, false}, 99},
                                           {{100, 100, 100, true}, 0},
                                           {{0, 100, 100, false}, 0},
                                           {{100, 100, 0, false}, 0},
                                           {{255, 100, 250, false}, 100}})
        EXPECT_EQ(video_volume(c.settings), c.volume);
}

TEST(VideoFind, MatchesStemsWithoutCaseAndOnlySmk) {
    VideoRig rig;
    rig.video("INTRO_01.avi");
    rig.video("INTRO_01X.smk");
    rig.video("Scenwin.smk");
    rig.video(".smk");
    struct Case {
        std::string name;
        std::optional<std::string> file;
    };
    // The wanted name must equal the whole stem, so "intro" finds nothing and INTRO_01X is not
    // taken for INTRO_01. The name is not used as a path: "../anim/intro_01" would lead to an
    // existing file and is still refused. An empty name must not pick up the file called ".smk".
    for (const Case& c : std::vector<Case>{{"INTRO_01", "intro_01.SMK"},
                                           {"scenwin", "Scenwin.smk"},
                                           {"intro", std::nullopt},
                                           {"", std::nullopt},
                                           {"../anim/intro_01", std::nullopt}}) {
        const auto found = video_find(rig.game(), c.name);
        ASSERT_EQ(found.has_value(), c.file.has_value()) << c.name;
        if (found) {
            EXPECT_EQ(found->filename(), *c.file);
            EXPECT_TRUE(found->is_absolute());
        }
    }
    // A missing folder gives no result rather than an exception.
    EXPECT_FALSE(video_find(rig.game() / "nowhere", "intro_01"));
}

TEST(VideoOpen, ProgramsGetTheirArgumentVectors) {
    VideoRig rig;
    rig.prober("320,240,30000/1001\n");
    // The held decoder keeps the playback running while the arguments are read.
    rig.decoder(1, true);
    rig.player();
    VideoState video = with_image();
    ASSERT_TRUE(video_start(video, rig.game(), {50, 100, 30, false}, "INTRO_01"));
    // The programs receive the spelling found on disk, while the state and the player keep the
    // name as it was asked for, INTRO_01.
    const std::string path = (fs::absolute(rig.game()) / "anim" / "intro_01.SMK").string();
    EXPECT_EQ(
        rig.args_of("ffprobe"),
        (std::vector<std::string>{"-v", "error", "-select_streams", "v:0", "-show_entries",
                                  "stream=width,height,r_frame_rate", "-of", "csv=p=0", path}));
    // Raw RGBA on standard output has no headers, so frames can only be told apart by their size.
    // The filter must therefore deliver exactly 640 by 480.
    EXPECT_EQ(rig.args_of("ffmpeg"),
              (std::vector<std::string>{
                  "-loglevel", "error", "-i", path, "-an", "-vf",
                  "scale=640:480:force_original_aspect_ratio=decrease,pad=640:480:(ow-iw)/2:(oh-"
                  "ih)/2,fps=29.97003",
                  "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"}));
    // The volume is 50 percent of 30, which is 15.
    EXPECT_EQ(rig.args_of("ffplay"),
              (std::vector<std::string>{"-nodisp", "-autoexit", "-loglevel", "quiet", "-vn",
                                        "-volume", "15", path}));
    EXPECT_EQ(video.last_name, "INTRO_01");
    ASSERT_TRUE(video.player);
    EXPECT_EQ(video.player->name, "INTRO_01");
    // The player's rate must match the one given to the decoder's filter, or the pictures would
    // run at another speed than the sound.
    EXPECT_FLOAT_EQ(video.player->fps, 30000.0f / 1001.0f);
}

// Sound is optional. The first round has a player but silenced settings, the second has audible
// defaults but no player program; in both the start succeeds and just leaves the sound out.
TEST(VideoOpen, VolumeZeroStartsNoSoundAndMissingPlayerPlaysSilently) {
    for (const bool with_player : {true, false}) {
        VideoRig rig;
        rig.standard(1);
        if (!with_player) fs::remove(rig.bin() / "ffplay");
        VideoState video = with_image();
        const audio::AudioSettings settings =
            with_player ? audio::AudioSettings{100, 100, 100, true} : audio::AudioSettings{};
        ASSERT_TRUE(video_start(video, rig.game(), settings, "intro_01")) << with_player;
        EXPECT_FALSE(video.player->sound) << with_player;
    }
}

TEST(VideoStart, RefusalsChangeNothing) {
    struct Case {
        std::string what;
        std::function<void(VideoRig&, VideoState&)> setup;
        std::string_view refusal;  // the start of what the player is told
    };
    // A missing prober, a failing one, unreadable output and a missing decoder all give the player
    // this same text.
    constexpr std::string_view undecodable = "the video INTRO_01 cannot be decoded";
    const std::vector<Case> cases = {
        {"no image", [](VideoRig&, VideoState& v) { v.image.reset(); },
         "the video INTRO_01 has nothing to play in"},
        {"no such video",
         [](VideoRig& r, VideoState&) { fs::remove(r.game() / "anim/intro_01.SMK"); },
         "no video INTRO_01 in the game folder's anim folder"},
        {"no prober", [](VideoRig& r, VideoState&) { fs::remove(r.bin() / "ffprobe"); },
         undecodable},
        {"prober output unreadable", [](VideoRig& r, VideoState&) { r.prober("N/A\n"); },
         undecodable},
        {"prober fails", [](VideoRig& r, VideoState&) { r.program("ffprobe", "exit 1"); },
         undecodable},
        {"no decoder", [](VideoRig& r, VideoState&) { fs::remove(r.bin() / "ffmpeg"); },
         undecodable},
    };
    // A refusal must leave the state as it was, so the name is recorded only once all required
    // steps have succeeded. The missing decoder tests this hardest, since the probe before it
    // works. The text is asked for after the failed start and names the cause from the same state
    // and folder.
    for (const Case& c : cases) {
        VideoRig rig;
        rig.standard();
        VideoState video = with_image();
        video.last_name = "before";
        c.setup(rig, video);
        EXPECT_FALSE(video_start(video, rig.game(), {}, "INTRO_01")) << c.what;
        EXPECT_TRUE(video_refusal_text(video, rig.game(), "INTRO_01").starts_with(c.refusal))
            << c.what << ": " << video_refusal_text(video, rig.game(), "INTRO_01");
        EXPECT_FALSE(video.player) << c.what;
        EXPECT_EQ(video.last_name, "before") << c.what;
    }
}

TEST(VideoProcess, ProbeThatHangsIsKilledAtTheTimeOut) {
    VideoRig rig;
    rig.program("ffprobe", "exec sleep 60");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(run_captured("ffprobe", {"x"}, 200ms));
    // The limit lies far below the script's 60 seconds, so the call can only pass by ending the
    // wait itself, while leaving a slow machine some room beyond the 200 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    std::ifstream in(rig.bin() / "ffprobe.pid");
    long pid = 0;
    in >> pid;
    EXPECT_FALSE(alive(pid));
}

TEST(VideoProcess, ProbeReadsBothStreamsTogether) {
    VideoRig rig;
    // More standard error than a pipe holds before the output is written.
    rig.program("ffprobe", "head -c 200000 /dev/zero >&2; echo 1,2,3");
    // Reading standard output to its end first would get stuck: the script would wait for room on
    // standard error while the reader waited for output that comes later, until the time-out.
    EXPECT_EQ(run_captured("ffprobe", {}, 5s), "1,2,3\n");
}

// A player fed by hand instead of a decoder.
struct HandFed {
    // The test holds the sending end, so it decides when the stream ends: replacing the sender
    // with an empty one closes the channel. The constructor sends before anything receives, so the
    // frame count must fit into kVideoQueuedFrames or it would block. Each frame is 4 bytes filled
    // with its number.
    ChannelSender<VideoFrame> sender;
    VideoPlayer player;
    HandFed(float fps, int frames) {
        auto [tx, rx] = bounded_channel<VideoFrame>(kVideoQueuedFrames);
        sender = std::move(tx);
        player.frames = std::move(rx);
        player.fps = fps;
        for (int k = 0; k < frames; ++k)
            EXPECT_TRUE(sender.send(VideoFrame(4, static_cast<std::uint8_t>(k))));
    }
};

// Frames carry their number in each byte, so the first one identifies them; -1 stands for no
// frame.
int label(const std::optional<VideoFrame>& f) {
    return f ? (*f)[0] : -1;
}

// At 12 frames a second one frame lasts 83.3 ms, and the frame due is the elapsed time divided by
// that, rounded down. 350 ms gives 4, so frames 2 and 3 are taken and dropped, which makes five
// taken in all. An empty queue alone does not end playback, since the decoder may be behind; the
// sender must be gone too.
TEST(VideoAdvance, TakesTheNewestDueFrame) {
    HandFed fed(12.0f, 6);
    VideoPlayer& p = fed.player;
    EXPECT_EQ(label(video_advance(p, 16.0f)), 0);   // due 0
    EXPECT_EQ(label(video_advance(p, 0.0f)), -1);   // nothing new
    EXPECT_EQ(label(video_advance(p, 84.0f)), 1);   // 100 ms: due 1
    EXPECT_EQ(label(video_advance(p, 250.0f)), 4);  // 350 ms: due 4; 2 and 3 dropped
    EXPECT_EQ(p.frames_taken, 5u);
    EXPECT_FLOAT_EQ(p.elapsed_ms, 350.0f);
    EXPECT_EQ(label(video_advance(p, 1000.0f)), 5);  // the rest of the queue
    EXPECT_FALSE(p.ended);
    EXPECT_EQ(label(video_advance(p, 100.0f)), -1);  // the decoder lags: not ended
    EXPECT_FALSE(p.ended);
    fed.sender = ChannelSender<VideoFrame>();  // the reader ends
    EXPECT_EQ(label(video_advance(p, 100.0f)), -1);
    EXPECT_TRUE(p.ended);
}

// A closed channel is noticed only when a frame is due. At 50 ms frame 1 is still 33 ms away, so
// the player does not yet count as ended although its sender is gone.
TEST(VideoAdvance, NotDueMeansTheChannelIsNotLookedAt) {
    HandFed fed(12.0f, 0);
    fed.sender = ChannelSender<VideoFrame>();
    EXPECT_EQ(label(video_advance(fed.player, 10.0f)), -1);  // frame 0 is due at once
    EXPECT_TRUE(fed.player.ended);
    HandFed later(12.0f, 1);
    later.sender = ChannelSender<VideoFrame>();
    EXPECT_EQ(label(video_advance(later.player, 0.0f)), 0);
    EXPECT_EQ(label(video_advance(later.player, 50.0f)), -1);  // frame 1 not due yet
    EXPECT_FALSE(later.player.ended);
}

TEST(VideoStep, FramesBecomeImageUpdatesUntilTheEnd) {
    HandFed fed(12.0f, 3);
    VideoState video = with_image();
    // Only the player moves into the state; the sender stays with the fixture and still feeds the
    // same channel.
    video.player = std::move(fed.player);
    std::vector<ImageUpdate> updates;
    EXPECT_FALSE(video_step(video, updates, 0.0f));
    EXPECT_FALSE(video_step(video, updates, 0.0f));  // 0 ms, nothing new: unchanged
    fed.sender = ChannelSender<VideoFrame>();
    // Frame 12 would be due after 1000 ms, so both queued frames are taken and only the newer
    // becomes an update, giving two updates in all with the one from the first step.
    EXPECT_FALSE(video_step(video, updates, 1000.0f));  // frames 1, 2: one update
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].image, 7u);
    EXPECT_EQ(updates[1].pixels, VideoFrame(4, 2));
    EXPECT_TRUE(video.player);                        // the frame came, so the player stays
    // True is returned only by the step that drops the ended player. That is the caller's signal
    // to rebuild, so it must come once and not repeat afterwards.
    EXPECT_TRUE(video_step(video, updates, 100.0f));  // no frame, ended: dropped
    EXPECT_FALSE(video.player);
    EXPECT_FALSE(video_step(video, updates, 100.0f));

    HandFed blind(12.0f, 1);
    VideoState no_image;
    no_image.player = std::move(blind.player);
    EXPECT_FALSE(video_step(no_image, updates, 0.0f));
    EXPECT_EQ(updates.size(), 2u);  // without an image the frame is dropped
}

// A decoder's reader may be waiting on a full queue when its video is dropped. The send must then
// return false, or the thread could not be joined.
TEST(VideoChannel, DroppingTheReceiverWakesABlockedSend) {
    auto [tx, rx] = bounded_channel<int>(2);
    EXPECT_TRUE(tx.send(1));
    EXPECT_TRUE(tx.send(2));
    std::atomic<int> result{-1};
    // The result is written only after send returns, so -1 means that the thread is still inside
    // the call.
    std::thread t([&, sender = std::move(tx)]() mutable { result = sender.send(3) ? 1 : 0; });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(result, -1);  // waiting on the full channel
    { auto gone = std::move(rx); }
    t.join();
    EXPECT_EQ(result, 0);
}

TEST(VideoPlayback, DecodedFramesPlayToTheEnd) {
    VideoRig rig;
    // The decoder exits after its three frames while the sound program sleeps on, so it is the end
    // of the decoder that finishes the playback.
    rig.standard(3);
    VideoState video = with_image();
    ASSERT_TRUE(video_start(video, rig.game(), {}, "INTRO_01"));
    std::vector<ImageUpdate> updates;
    bool rebuilt = false;
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (video.player && std::chrono::steady_clock::now() < until) {
        // The step stands left of the || so that it runs in each round; the other way round it
        // would be skipped once rebuilt is true. The deadline keeps a playback that never ends
        // from hanging the test.
        rebuilt = video_step(video, updates, 10.0f) || rebuilt;
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_FALSE(video.player);
    EXPECT_TRUE(rebuilt);
    // A reader that lags may make a frame skip, but the last one always shows.
    ASSERT_FALSE(updates.empty());
    int last = -1;
    for (const auto& u : updates) {
        ASSERT_EQ(u.pixels.size(), kVideoFrameBytes);
        // Frame k consists of bytes k, so a strictly rising value rules out repeated and reordered
        // frames. Looking at the last byte, together with the size, shows that the frames were cut
        // at the right places.
        EXPECT_GT(int{u.pixels[kVideoFrameBytes - 1]}, last);
        last = u.pixels[kVideoFrameBytes - 1];
    }
    EXPECT_EQ(last, 2);
}

TEST(VideoPlayback, SecondVideoReplacesTheFirstsProcesses) {
    VideoRig rig;
    rig.video("scenwin.smk");
    // The held decoder outlives its single frame, so both processes of the first video are still
    // running when the second one starts.
    rig.standard(1, true);
    VideoState video = with_image();
    // The arguments file is written after the process id, so waiting for the arguments makes the
    // id readable. Both are then forgotten so that the next call waits for the second video's
    // processes.
    const auto pids = [&] {
        EXPECT_TRUE(rig.args_of("ffmpeg") && rig.args_of("ffplay"));
        long a = 0, b = 0;
        std::ifstream(rig.bin() / "ffmpeg.pid") >> a;
        std::ifstream(rig.bin() / "ffplay.pid") >> b;
        rig.forget("ffmpeg");
        rig.forget("ffplay");
        return std::pair{a, b};
    };
    ASSERT_TRUE(video_start(video, rig.game(), {}, "intro_01"));
    const auto first = pids();
    ASSERT_TRUE(video_start(video, rig.game(), {}, "scenwin"));
    const auto second = pids();
    // The checks follow the start without a pause, so the first video's processes must be killed
    // and waited for before video_start returns.
    EXPECT_FALSE(alive(first.first));
    EXPECT_FALSE(alive(first.second));
    EXPECT_TRUE(alive(second.first));
    EXPECT_TRUE(alive(second.second));
    EXPECT_EQ(video.last_name, "scenwin");
    // Dropping the player is enough to stop both programs; no separate stop call is needed.
    video.player.reset();  // a key press skips it
    EXPECT_FALSE(alive(second.first));
    EXPECT_FALSE(alive(second.second));
}

}  // namespace
}  // namespace kelbo::game
