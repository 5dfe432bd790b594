/*
 * Replaces a file by writing a new one aside in the target's folder, syncing it and then putting
 * it in the target's place, so a failure before that last step leaves the old target as it was.
 * status_ carries the state through the calls: it is ok while the writer can be used, and the
 * first failure stays in it, so later writes fail and commit returns it. writeFileAtomically and
 * copyFileAtomically lean on this and let commit report a write that failed.
 */
#include "platform/file/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file/folder_below.h"
#include "platform/file/regular_file.h"

namespace file {
namespace {

WriteResult failed(WriteFailure failure, int error, std::string what) {
    WriteResult r;
    r.failure = failure;
    r.error = error;
    r.detail = std::move(what) + ": " + std::strerror(error);
    return r;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path path, unsigned newFileMode)
    : path_(std::move(path)) {
    const std::filesystem::path dir =
        path_.parent_path().empty() ? std::filesystem::path(".") : path_.parent_path();
    OpenFolder folder;
    FileStatus created = OpenFolder::open(dir, folder);
    if (created) created = file_.createAside(folder, path_.filename().string(), newFileMode);
    if (!created) {
        // A folder in the target's place is found before anything is written.
        status_ =
            created.error == EISDIR
                ? failed(WriteFailure::Replace, created.error, "cannot replace " + path_.string())
                : failed(WriteFailure::Create, created.error, "cannot create a file in " + dir.string());
        return;
    }
    status_.ok = true;
}

AtomicFileWriter::~AtomicFileWriter() {
    abandon();
}

bool AtomicFileWriter::write(std::string_view bytes) {
    if (!status_.ok) return false;
    const auto data = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (const FileStatus written = file_.writeAt(written_, data); !written) {
        status_ = failed(WriteFailure::Write, written.error, "cannot write " + path_.string());
        abandon();
        return false;
    }
    written_ += bytes.size();
    return true;
}

WriteResult AtomicFileWriter::commit(const BeforeReplace& beforeReplace) {
    if (!status_.ok) return status_;
    // The order matters: syncing before the rename keeps a crash from leaving the target's name on
    // data that never reached the disk.
    if (const FileStatus synced = file_.sync(); !synced) {
        status_ = failed(WriteFailure::Write, synced.error, "cannot write " + path_.string());
        abandon();
        return status_;
    }
    if (beforeReplace) {
        // The callback runs once the new data is synced but before the target changes, so its
        // failure, returned as it is, still leaves the target alone.
        WriteResult before = beforeReplace();
        if (!before.ok) {
            status_ = before;
            abandon();
            return before;
        }
    }
    // The file is on the disk already: what can still fail is the rename.
    if (const FileStatus replaced = file_.commit(); !replaced) {
        status_ = failed(WriteFailure::Replace, replaced.error, "cannot replace " + path_.string());
        return status_;
    }
    // The writer is used up: later writes fail.
    WriteResult done = status_;
    status_ = failed(WriteFailure::Write, EBADF, "already committed " + path_.string());
    return done;
}

void AtomicFileWriter::abandon() {
    file_.close();
    // Callers that failed set status_ first, so this test keeps their reason; ECANCELED is
    // recorded only for a writer that was still usable.
    if (status_.ok) status_ = failed(WriteFailure::Write, ECANCELED, "abandoned " + path_.string());
}

WriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                const BeforeReplace& beforeReplace, unsigned newFileMode) {
    AtomicFileWriter writer(path, newFileMode);
    // The result can be ignored: a failed write is kept in the writer and commit returns it.
    writer.write(bytes);
    return writer.commit(beforeReplace);
}

WriteResult copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to,
                               unsigned newFileMode) {
    // A pipe or device in the source's place would block the copy or never end: refused.
    RegularFile in = RegularFile::open(from, LinkRule::Follow);
    if (!in.ok()) return failed(WriteFailure::Read, in.error(), in.detail());
    AtomicFileWriter writer(to, newFileMode);
    char buffer[65536];
    for (;;) {
        const std::ptrdiff_t n = in.read(buffer, sizeof buffer);
        // Returning here destroys the writer without a commit, and its destructor abandons the
        // partial copy.
        if (n < 0) return failed(WriteFailure::Read, in.error(), "cannot read " + from.string());
        if (n == 0) break;
        if (!writer.write(std::string_view(buffer, static_cast<std::size_t>(n)))) break;
    }
    return writer.commit();
}

WriteResult keepAside(const std::filesystem::path& file, const std::filesystem::path& kept,
                      const ReadResult& read) {
    // The copy is made from the bytes already read, not by reading the file again; mode 0600 is
    // asked for so that only the owner can open it.
    if (read.ok()) return writeFileAtomically(kept, read.bytes, {}, 0600);
    WriteResult result;
    // A file over the read limit is moved rather than copied, so after success it is gone from its
    // old name.
    if (read.fault == ReadFault::TooLarge) {
        if (std::rename(file.c_str(), kept.c_str()) == 0) {
            result.ok = true;
            return result;
        }
        result.failure = WriteFailure::Replace;
        // errno is saved before the strings are built, as later library calls may change it.
        result.error = errno;
        result.detail =
            "cannot rename " + file.string() + " to " + kept.string() + ": " + std::strerror(result.error);
        return result;
    }
    result.failure = WriteFailure::Read;
    result.error = read.error;
    result.detail = read.detail;
    return result;
}

}  // namespace file
