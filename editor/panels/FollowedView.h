#pragma once

// The repaint contract between the editor timer and every page, meter and
// overview it follows. On each tick the timer hands the view what it draws
// from (a snapshot, a reading, a selection) and then calls
// repaintWhatChanged(). The view compares that with what it last drew and
// repaints itself, only the area that changed, when it differs; a tick that
// changes nothing it draws repaints nothing. The timer never repaints a view
// for it, so a view that skips this stays stale on screen. Message thread only.
namespace jorv::qnt::ui
{
class FollowedView
{
public:
    virtual ~FollowedView() = default;

    virtual void repaintWhatChanged() = 0;
};
} // namespace jorv::qnt::ui
