#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// The files the program reads (the About text, the theory page and what the page shows) come
// from a folder the user may just have unpacked: they are outside input. A name there may be
// a FIFO that never delivers, a device that never ends (/dev/zero, /dev/stdin) or a file far
// larger than the program needs.
//
// Reads the whole file at `path` when it is a regular file of at most `maxBytes` bytes, and
// gives nothing otherwise: for a missing or unreadable file, anything that is not a regular
// file, and a file larger than `maxBytes` (also one that grows past it while being read).
// The kind of file is judged on the opened descriptor, which is opened without blocking, so
// the answer is about the file actually read and a FIFO cannot stall the program.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes);

// The same for a file that must lie inside `folder` (a canonical path, no trailing slash):
// the name is resolved through every symbolic link first, and a file whose real place is
// outside the folder is not opened at all.
std::optional<QByteArray> ReadRegularFileIn(const QString& folder, const QString& path, qint64 maxBytes);

// The canonical form of `path` (every link resolved), or an empty string when it does not exist.
QString CanonicalPath(const QString& path);

// True when the canonical `path` is `folder` itself or lies below it.
bool IsInFolder(const QString& folder, const QString& path);
