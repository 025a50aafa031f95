// The fixed flow of a test program: opening screens, one question screen per
// entry of the ask-order, the result screen and a last wait for Enter. The
// result screen stays visible when the flow returns.
#pragma once

#include "journal/recorder.h"
#include "screen/text_screen.h"
#include "testrunner/records.h"
#include "testrunner/screen_meaning.h"

namespace urok {

// An informatics test: surname prompt, title page, questions, result screen
// with the grade line. With a journal, the attempt is recorded from the title
// page on and written as completed once the result screen is drawn. With a
// `meaning`, each screen is told to it as data as it is drawn.
void RunInformaticsTest(TextScreen& screen, const Edition& edition, journal::Recorder* journal = nullptr,
                        ScreenMeaning* meaning = nullptr);

// A category test: title page with the notions, questions scored per notion,
// category result screen. There is no surname prompt.
void RunCategoryTest(TextScreen& screen, const CategoryEdition& edition, journal::Recorder* journal = nullptr,
                     ScreenMeaning* meaning = nullptr);

}  // namespace urok
