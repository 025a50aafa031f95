// A test attempt told to the page as it happens, when the page runs in a lab
// sitting: the page sends each answer to the teacher's computer, which keeps
// and scores them.
#pragma once

#include <memory>

#include "journal/attempt_events.h"

namespace urok::web {

// The events of an attempt for the page, or nullptr when the page is not in
// a lab sitting (opened from a folder or from a plain server).
std::unique_ptr<journal::AttemptEvents> PageAttemptEvents();

}  // namespace urok::web
