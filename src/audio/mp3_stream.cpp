/*
 * Turns an MP3 file into a ring of stereo float frames on a thread of its own, for a mixer to
 * drain. decode_mp3 feeds blocks of the file to libmpg123, converts the 16-bit output and hands it
 * to push, which waits while the ring is full; pop takes frames off on the other side. The two
 * sides meet in the counters written and read, which only grow and are masked into ring slots.
 * request_quit ends the decoder early, and fail records why a stream broke.
 */
#include "audio/mp3_stream.hpp"

#include "formats/file_read.hpp"

#include <mpg123.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

namespace kelbo::audio {

// capacity_pow2 must be a power of two, or the mask picks wrong slots: with 8 the mask is 7, and
// count 10 lands in slot 10 & 7 = 2.
StreamShared::StreamShared(std::size_t capacity_pow2)
    : capacity(capacity_pow2), mask(capacity_pow2 - 1) {}

std::size_t StreamShared::available() const {
    return written.load(std::memory_order_acquire) - read.load(std::memory_order_relaxed);
}

bool StreamShared::pop(StereoFrame& out) {
    const std::size_t r = read.load(std::memory_order_relaxed);
    // Pairs with the release store in push: a count seen here means its frames are in place.
    // Before the first push this returns without touching the still empty ring.
    if (written.load(std::memory_order_acquire) == r) return false;
    out = ring[r & mask];
    // Advanced only after the copy, because the producer may overwrite the slot once it sees the
    // new count.
    read.store(r + 1, std::memory_order_release);
    return true;
}

bool StreamShared::push(const StereoFrame* frames, std::size_t count) {
    if (ring.empty()) ring.resize(capacity);
    std::size_t done = 0;
    while (done < count) {
        if (quit.load(std::memory_order_acquire)) return false;
        const std::size_t w = written.load(std::memory_order_relaxed);
        // With capacity 8, written 10 and read 5, five frames wait and three slots are free.
        const std::size_t free = capacity - (w - read.load(std::memory_order_acquire));
        if (free == 0) {
            // The mixer drains the ring at the output rate; look again soon.
            std::unique_lock lock(wake_mutex);
            // pop does not notify, so a full ring is looked at again every 5 ms; only request_quit
            // ends the wait sooner.
            wake.wait_for(lock, std::chrono::milliseconds(5),
                          [&] { return quit.load(std::memory_order_acquire); });
            continue;
        }
        const std::size_t n = std::min(free, count - done);
        for (std::size_t i = 0; i < n; ++i)
            ring[(w + i) & mask] = frames[done + i];
        written.store(w + n, std::memory_order_release);
        done += n;
    }
    return true;
}

void StreamShared::fail(std::string why) {
    // Written before the release store, so a thread that loads Failed with acquire can read the
    // text without a lock.
    failure = std::move(why);
    state.store(StreamState::Failed, std::memory_order_release);
}

void StreamShared::request_quit() {
    {
        // Holding the mutex keeps quit from changing between the decoder's test and its sleep,
        // where the notification would be lost.
        std::lock_guard lock(wake_mutex);
        quit.store(true, std::memory_order_release);
    }
    wake.notify_all();
}

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
struct DecoderCloser {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};

std::unique_ptr<mpg123_handle, DecoderCloser> new_decoder(std::string& why) {
    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle, DecoderCloser> h(mpg123_new(nullptr, &err));
    if (!h) {
        why = mpg123_plain_strerror(err);
        return nullptr;
    }
    // The decoder's own notes would reach standard error, which carries
    // only the audio service's two lines.
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Drops all output formats, then allows 16-bit ones only, because decode_mp3 reads the output
    // as int16_t.
    mpg123_format_none(h.get());
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i)
        mpg123_format(h.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(h.get()) != MPG123_OK) {
        why = mpg123_strerror(h.get());
        return nullptr;
    }
    return h;
}

}  // namespace

void decode_mp3(const std::shared_ptr<StreamShared>& s, const std::filesystem::path& file,
                bool looped) {
    // The destructor marks the exit on every return. Declared first, it runs last, after the file
    // and the decoder are closed.
    struct Exit {
        StreamShared& s;
        ~Exit() { s.decoder_exited.store(true, std::memory_order_release); }
    } exit_mark{*s};

    // Opening a pipe waits for a writer, and Quit joins this thread: only a
    // regular file is opened.
    if (const auto kind = formats::regular_file_size(file); !kind) {
        s->fail(kind.error().message());
        return;
    }
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.string().c_str(), "rb"));
    if (!f) {
        s->fail(std::error_code(errno != 0 ? errno : ENOENT, std::generic_category()).message());
        return;
    }
    std::string why;
    auto h = new_decoder(why);
    if (!h) {
        s->fail(why);
        return;
    }

    std::array<unsigned char, 16384> in{};
    std::array<std::int16_t, 8192> out{};
    std::array<StereoFrame, 8192> frames{};
    int channels = 2;
    std::uint64_t frames_this_pass = 0;

    while (!s->quit.load(std::memory_order_acquire)) {
        std::size_t bytes = 0;
        const int r = mpg123_read(h.get(), out.data(), sizeof(out), &bytes);
        // Handled before the return code, since one call can deliver samples and also ask for more
        // input. A full buffer of 8192 samples makes 8192 mono or 4096 stereo frames, so frames
        // always has room.
        if (bytes > 0) {
            const std::size_t samples = bytes / sizeof(std::int16_t);
            std::size_t n = 0;
            const auto value = [](std::int16_t v) { return static_cast<float>(v) / 32768.0f; };
            if (channels == 1) {
                for (std::size_t i = 0; i < samples; ++i)
                    frames[n++] = {value(out[i]), value(out[i])};
            } else {
                for (std::size_t i = 0; i + 1 < samples; i += 2)
                    frames[n++] = {value(out[i]), value(out[i + 1])};
            }
            frames_this_pass += n;
            if (!s->push(frames.data(), n)) return;
        }
        if (r == MPG123_OK) continue;
        if (r == MPG123_NEW_FORMAT) {
            long rate = 0;
            int encoding = 0;
            mpg123_getformat(h.get(), &rate, &channels, &encoding);
            s->rate.store(static_cast<std::uint32_t>(rate), std::memory_order_release);
            continue;
        }
        if (r == MPG123_NEED_MORE) {
            const std::size_t got = std::fread(in.data(), 1, in.size(), f.get());
            if (got > 0) {
                mpg123_feed(h.get(), in.data(), got);
                continue;
            }
            if (std::ferror(f.get())) {
                s->fail(std::make_error_code(std::errc::io_error).message());
                return;
            }
            // Also keeps a looped file without audio from rewinding forever.
            if (frames_this_pass == 0) {
                s->fail("no MPEG audio frames found");
                return;
            }
            if (!looped) break;
            std::rewind(f.get());
            h = new_decoder(why);
            if (!h) {
                s->fail(why);
                return;
            }
            frames_this_pass = 0;
            continue;
        }
        if (r == MPG123_DONE) break;
        s->fail(r == MPG123_ERR ? mpg123_strerror(h.get()) : mpg123_plain_strerror(r));
        return;
    }
    // Reached at the end of the file or when the loop sees quit; failures return earlier. Frames
    // may still wait in the ring.
    s->decoded_all.store(true, std::memory_order_release);
}

}  // namespace kelbo::audio
