#pragma once

#include <string>

// The name a save gives its new file where the file system cannot keep it nameless until it is
// complete (FAT on a USB stick, most FUSE mounts): ".<name>.kestrane-<nonce>-<check>.tmp",
// hidden, beside the file it will replace. The nonce is 16 random hex digits; the check is 16
// hex digits of a SHA-256 over a fixed tag, the name part and the nonce. A name passes as one of
// ours only when its check is right, so a user's file named like one (".thesis.kestrane-2024.tmp")
// matches only by a chance of one in 2^64, and the clean-up of killed saves never touches it.

// A new temporary name for a file named `fileName` (no folder). The name part is cut short, at
// a whole character, so the result fits the usual limit of 255 bytes.
std::string NewSaveTemporaryName(const std::string& fileName);

// True when `name` (no folder) is a name NewSaveTemporaryName() made.
bool IsSaveTemporaryName(const std::string& name);
