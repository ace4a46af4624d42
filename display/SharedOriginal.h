#pragma once

#include <optional>
#include <string>
#include <vector>

#include "OutputConfig.h"

typedef struct _XDisplay Display;

// The user's own display configuration, kept once per X server as a property on the root
// window, together with the program instances that have switched the display since it was
// recorded. Every instance and every guard process works on the same record, each change
// under a server grab, so however many instances run and in whatever order they end:
// - the first instance to switch records what the user had; later ones join the record and
//   never replace it with a mode that one of them set;
// - an instance that never switched is not in it and changes nothing when it ends;
// - when the last instance in it ends (by itself or through its guard), the recorded
//   configuration is set back and the record goes.
// An instance is named by a window on its own X connection, so one that died without leaving
// (its guard gone too) is recognised by the server having destroyed that window.
class SharedOriginal {
public:
    // Opens a connection of its own to that display (an X display name, never empty: the
    // record must be on the server the program uses, whatever $DISPLAY says); the record lives
    // on its default screen. Each object sees the server as it is when it is made, so make
    // one for each piece of work.
    explicit SharedOriginal(const std::string& displayName);
    ~SharedOriginal();

    SharedOriginal(const SharedOriginal&) = delete;
    SharedOriginal& operator=(const SharedOriginal&) = delete;

    // Connected to a server that speaks RandR 1.2 or later.
    bool Ok() const { return display_ != nullptr; }

    // The configuration on record, when some instance has switched and not yet restored.
    std::optional<OutputConfig> Recorded();
    // The user's configuration as far as the server shows it now: the one on record, or else
    // that output's present one; read in one piece, so no instance switches in between.
    std::optional<OutputConfig> UsersNow(unsigned long output);
    // Adds member to the record, first recording original when there is no record yet.
    void Join(unsigned long member, const OutputConfig& original);
    // Takes member out of the record (with members whose window is gone). When none remain,
    // sets the recorded configuration back and removes the record. Does nothing for a member
    // that is not in the record. False when a restore was due and the server refused it.
    bool Leave(unsigned long member);

private:
    // The configuration of that output now; nothing when it is not shown by a CRTC.
    std::optional<OutputConfig> Read(unsigned long output);
    // Sets config back: exactly its mode, position, rotation and screen size, and nothing at all
    // when the display is already so. False when the server refused.
    bool Apply(const OutputConfig& config);

    struct Record {
        OutputConfig Original;
        std::vector<unsigned long> Members;
    };
    std::optional<Record> Load();
    void Store(const Record& record);
    bool Alive(unsigned long member);

    Display* display_ = nullptr;
    unsigned long root_ = 0;
    unsigned long atom_ = 0;
};
