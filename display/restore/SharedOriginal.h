#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QSize>

#include "display/restore/OriginalRecord.h"
#include "display/restore/OutputConfig.h"

typedef struct _XDisplay Display;
struct _XRRScreenResources;
typedef struct _XRRScreenResources XRRScreenResources;

// The user's own display configuration, kept once per X server as a property on the root
// window, together with the program instances that have switched the display since it was
// recorded. Every instance and every guard process works on the same record, each change
// under a server grab, so however many instances run and in whatever order they end:
// - each output is recorded at the first switch of it by any instance, as the user had it;
//   later switches never replace that with a mode that one of them set;
// - an instance that never switched is not in it and changes nothing when it ends;
// - when the last instance in it ends (by itself or through its guard), every recorded output
//   is set back and the record goes.
// An instance is named by a window on its own X connection that carries the instance's
// random token, so one that died without leaving (its guard gone too) is recognised by its
// window being gone, or by the window now there lacking the token.
// The property is open to every client: what it holds is checked against the server before
// any of it is used, and every request made from it runs under an error trap.
class SharedOriginal {
public:
    using Member = OriginalRecord::Member;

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

    // Drops the members that are gone. A record left with none still holds the user's
    // configuration while the display shows what the program last set; otherwise the user
    // (or another program) has changed the display since, what it shows is the user's, and
    // the record goes.
    void Tidy();
    // Before a switch of output to applied, with the screen at appliedScreen: tidies as above,
    // records the output's present configuration unless the record holds it already, and
    // adds member. Answers the output's original, which the restore sets back, and its present
    // configuration as seen now; nothing when it cannot be recorded, and then the output must
    // not be switched.
    struct Joined {
        OutputConfig Original;
        OutputConfig Seen;
    };
    std::optional<Joined> Join(const Member& member, uint32_t output, const OriginalRecord::Shown& applied,
                               QSize appliedScreen);
    // Takes member out of the record (with the members that are gone). When none remain, sets
    // every recorded output that still shows what the program last set on it back, the first
    // switched last, and removes the record; should the server refuse that, sets those outputs
    // to own, then to seen, instead. When the record is damaged, gone or no longer names member,
    // sets own back instead (then seen, should that be refused): the outputs this instance
    // switched, as they were before its first switch of each, those the user has turned off
    // since left off. False when a restore was due and the server refused part of it.
    // own: each output as on record when this instance first switched it; seen: the same
    // outputs as this instance itself saw them just before.
    bool Leave(const Member& member, const std::vector<OutputConfig>& own, const std::vector<OutputConfig>& seen);

    // The property that carries a member's token on its window.
    static const char* TokenProperty();

private:
    // The configuration of that output now; nothing when it is not shown by a CRTC.
    std::optional<OutputConfig> Read(unsigned long output);
    // Sets config back: exactly its mode, position, rotation and screen size, and nothing at all
    // when the display is already so. False when the server refused.
    bool Apply(const OutputConfig& config);
    bool ApplyAll(const std::vector<OutputConfig>& configs);

    // The record when there is one whose every output, CRTC and mode the server has, and
    // whose every rotation and screen size it takes.
    std::optional<OriginalRecord> Load();
    void Store(const OriginalRecord& record);
    bool Alive(const Member& member);
    // The members found gone, checked outside the grab: one round trip each is too long to
    // hold every other client up for.
    std::vector<Member> Gone();
    // Under the grab: the record without the members gone; none when the record was stale
    // and the display no longer shows what the program set.
    std::optional<OriginalRecord> Current(const std::vector<Member>& gone);
    bool StillShown(const OriginalRecord& record);
    // The output shows what the program last set on it.
    bool Shows(XRRScreenResources* resources, const OriginalRecord::Output& entry);
    // The entries of list for the outputs of outputs, in their order.
    static std::vector<OutputConfig> Matching(const std::vector<OutputConfig>& list,
                                              const std::vector<OutputConfig>& outputs);
    // Those of configs whose output is lit now.
    std::vector<OutputConfig> StillLit(const std::vector<OutputConfig>& configs);

    Display* display_ = nullptr;
    unsigned long root_ = 0;
    unsigned long atom_ = 0;
    unsigned long tokenAtom_ = 0;
};
