/*
 * Turns the channels of an event file into one text file each. The export first opens a sink per
 * channel, then lets readEventChannels drive the visitor, which formats samples into the sinks'
 * buffers and writes out the large ones after each chunk. The sinks are shared by index: sink c
 * belongs to channel c. Once reading ends, the tails are flushed and the files are closed, or
 * synced and then committed as a group when written aside.
 */
#include "formats/channel_text_files.h"

#include <span>

#include "formats/event_channel_reader.h"
#include "platform/file/random_access_file.h"

namespace formats {
namespace {

// The text gathered per file before it is written.
constexpr std::size_t kFlushBytes = 256 * 1024;

// One text file written from the start, with its own buffer.
struct TextSink {
    file::RandomAccessFile file;
    std::string pending;
    std::uint64_t written = 0;

    // Appends the buffer at offset `written`. Both members change only after a successful write,
    // so a failed one leaves the text and its offset in place.
    file::FileStatus flush() {
        if (pending.empty()) return {};
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(pending.data()), pending.size());
        file::FileStatus status = file.writeAt(written, bytes);
        if (status) {
            written += pending.size();
            pending.clear();
        }
        return status;
    }
};

class TextSinks final : public EventChannelVisitor {
  public:
    TextSinks(std::vector<TextSink>& sinks, SampleLineFormat line, ChannelTextOutcome& outcome)
        : sinks_(sinks), line_(line), outcome_(outcome) {}

    // Only formats into memory and so cannot fail; the writing waits for chunkDone.
    bool channelSamples(std::size_t channel, std::span<const std::int32_t> samples, std::string&) override {
        std::string& out = sinks_[channel].pending;
        for (const std::int32_t sample : samples) line_(out, sample);
        return true;
    }

    bool chunkDone(std::uint64_t records, std::string& problem) override {
        outcome_.records = records;
        for (TextSink& s : sinks_) {
            // A buffer below 262144 bytes waits for a later chunk or for the final flush.
            if (s.pending.size() < kFlushBytes) continue;
            if (auto status = s.flush(); !status) {
                problem = status.detail;
                // The reader passes back only the text in `problem`, so the error number is stored
                // here; failed() keeps it when called without one.
                outcome_.error = status.error;
                return false;
            }
        }
        return true;
    }

  private:
    std::vector<TextSink>& sinks_;
    SampleLineFormat line_;
    ChannelTextOutcome& outcome_;
};

ChannelTextOutcome failed(ChannelTextOutcome outcome, std::string detail, int error = 0) {
    outcome.ok = false;
    outcome.detail = std::move(detail);
    if (error != 0) outcome.error = error;
    return outcome;
}

}  // namespace

ChannelTextOutcome writeChannelTextFiles(const EventFileReader& reader, std::uint64_t count,
                                         const ChannelTextJob& job) {
    ChannelTextOutcome outcome;
    // The visitor indexes the sinks by channel number without a check, so the counts must agree
    // before reading starts.
    if (job.paths.size() != eventChannelCount(reader.layout()) || job.line == nullptr ||
        (!job.heads.empty() && job.heads.size() != job.paths.size())) {
        return failed(std::move(outcome), "the text files do not match the channels of the file");
    }

    // Without a folder `job.aside` has no effect and the files are opened by path.
    const bool aside = job.folder.has_value() && job.aside;
    std::vector<TextSink> sinks;
    sinks.reserve(job.paths.size());
    for (std::size_t c = 0; c < job.paths.size(); ++c) {
        TextSink sink;
        const std::string name = job.paths[c].filename().string();
        const file::FileStatus created =
            aside        ? sink.file.createAside(*job.folder, name)
            : job.folder ? sink.file.openIn(*job.folder, name, file::RandomAccessFile::Mode::Create)
                         : sink.file.open(job.paths[c], file::RandomAccessFile::Mode::Create);
        if (!created) return failed(std::move(outcome), created.detail, created.error);
        // Listed as soon as it exists, so that a later failure still reports it.
        if (!aside) outcome.files.push_back(job.paths[c]);
        // The head goes through the same buffer, which puts it at offset 0 ahead of the first
        // sample.
        if (!job.heads.empty()) sink.pending = job.heads[c];
        sinks.push_back(std::move(sink));
    }

    TextSinks visitor(sinks, job.line, outcome);
    if (std::string problem; !readEventChannels(reader, count, visitor, problem))
        return failed(std::move(outcome), std::move(problem));
    for (TextSink& s : sinks) {
        if (auto status = s.flush(); !status) return failed(std::move(outcome), status.detail, status.error);
        // Aside, every file is made durable before the first one takes its name.
        if (auto status = aside ? s.file.sync() : s.file.close(); !status)
            return failed(std::move(outcome), status.detail, status.error);
    }
    // A separate loop, because no file may be renamed until the loop above has synced them all.
    for (TextSink& s : sinks) {
        if (!aside) break;
        if (auto status = s.file.commit(); !status)
            return failed(std::move(outcome), status.detail, status.error);
        outcome.files.push_back(s.file.path());
    }
    return outcome;
}

}  // namespace formats
