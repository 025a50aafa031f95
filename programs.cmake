# The programs of the suite: the one list that the build, --help, the desktop
# menu, the manual pages, the web page and the suite's tests read. Read by
# cmake/UrokPrograms.cmake, which also turns it into the C++ table behind
# Programs() (platform/command_line.h).
#
# urok_exit(ID CONSTANT UK EN [PLUS_SIGNAL]): an exit code as --help lists it,
# by its constant in platform/exit.h, with its meaning in both languages;
# PLUS_SIGNAL shows it as CODE+N, N the number of a signal.
#
# urok_program(NAME ...), in the order the suite lists them:
#   KIND text|graphics     what the program shows first
#   FAMILY F               the code that runs it, as ProgramFamily::kF
#   TITLE UK EN            its name in the menu and on the web page
#   SUMMARY UK EN          the first line of --help (default: the title)
#   DESCRIPTION UK EN      one line under the title in the menu and on the page
#   COMMAND                a command for a terminal: no menu entry, not on the page
#   SETTINGS VAR...        the environment variables it reads, as --help lists them
#   EXITS ID...            its exit codes, as --help lists them
#   MAN_PAGE PAGE ABOUT    its manual page is packaging/man/PAGE.1.in, shared,
#                          with ABOUT (roff) as the sentence of its own
#                          (default: packaging/man/NAME.1.in)

urok_exit(normal kExitSuccess "звичайне завершення" "a normal end")
urok_exit(not_drawn kExitNotDrawn "малюнок не вдалося показати (немає графіки або вікно зникло)"
          "the picture could not be shown (no graphics, or the window went away)")
urok_exit(input_ended kExitInputEnded "вхідні рядки скінчилися, поки програма чекала на рядок"
          "piped input ended while the program waited for a line")
urok_exit(setting kExitUsage "неправильний аргумент або налаштування" "an argument or a setting that cannot be used")
urok_exit(output kExitOutputFailed "не вдалося записати екран, повідомлення чи знімок"
          "the screen, a message or a shot could not be written")
urok_exit(break kExitBreak "перервано клавішами Ctrl-C (Ctrl-Break)" "ended by Ctrl-C (Ctrl-Break)")
urok_exit(signal kExitBySignal "завершено сигналом N (143 - SIGTERM)" "ended by signal N (143: SIGTERM)" PLUS_SIGNAL)
urok_exit(done kExitSuccess "готово" "done")
urok_exit(wrong_arguments kExitUsage "неправильні аргументи" "wrong arguments")
urok_exit(no_journal kExitNoInput "не вдається відкрити журнал" "a journal cannot be opened")
urok_exit(no_html kExitCantCreate "не вдається записати файл HTML або створити журнал"
  "the HTML file cannot be written, or the journal made")
urok_exit(no_report kExitOutputFailed "не вдається записати звіт у стандартний вивід"
  "the report cannot be written to standard output")

set(urok_test_settings UROK_TEXT UROK_FULLSCREEN UROK_RESULTS UROK_SHOTS UROK_FAST NO_COLOR)
set(urok_text_exits normal input_ended setting output break signal)
set(urok_picture_settings UROK_GRAPHICS UROK_FULLSCREEN UROK_SHOTS)
set(urok_picture_exits normal not_drawn setting output break signal)

urok_program(infotest_a KIND text FAMILY InformaticsTest
  TITLE "Тест з інформатики 2004-2005, варіант A" "Informatics test 2004-2005, variant A"
  DESCRIPTION "Контрольний тест: 36 запитань, оцінка за 12-бальною шкалою"
              "Control test: 36 questions, a mark on the 12-point scale"
  SETTINGS ${urok_test_settings} EXITS ${urok_text_exits}
  MAN_PAGE infotest "the first-semester test of the 2004\\(en2005 school year, variant A, with its own order of the questions.")
urok_program(infotest_b KIND text FAMILY InformaticsTest
  TITLE "Тест з інформатики 2004-2005, варіант B" "Informatics test 2004-2005, variant B"
  DESCRIPTION "Контрольний тест: 36 запитань, оцінка за 12-бальною шкалою"
              "Control test: 36 questions, a mark on the 12-point scale"
  SETTINGS ${urok_test_settings} EXITS ${urok_text_exits}
  MAN_PAGE infotest "the first-semester test of the 2004\\(en2005 school year, variant B, with its own order of the questions.")
urok_program(infotest_c KIND text FAMILY InformaticsTest
  TITLE "Тест з інформатики 2004-2005, варіант C" "Informatics test 2004-2005, variant C"
  DESCRIPTION "Контрольний тест: 36 запитань, оцінка за 12-бальною шкалою"
              "Control test: 36 questions, a mark on the 12-point scale"
  SETTINGS ${urok_test_settings} EXITS ${urok_text_exits}
  MAN_PAGE infotest "the first-semester test of the 2004\\(en2005 school year, variant C, with its own order of the questions.")
urok_program(infotest_d KIND text FAMILY InformaticsTest
  TITLE "Тест з інформатики 2004-2005, варіант D" "Informatics test 2004-2005, variant D"
  DESCRIPTION "Оновлений контрольний тест: 36 запитань, оцінка за 12-бальною шкалою"
              "Reworked control test: 36 questions, a mark on the 12-point scale"
  SETTINGS ${urok_test_settings} EXITS ${urok_text_exits}
  MAN_PAGE infotest "the reworked first-semester test of the 2004\\(en2005 school year, with two changed questions.")
urok_program(infotest_e KIND text FAMILY InformaticsTest
  TITLE "Тест з інформатики 2004-2005, варіант E" "Informatics test 2004-2005, variant E"
  DESCRIPTION "Контрольний тест зі своїм набором запитань: 36 запитань"
              "Control test with its own question set: 36 questions"
  SETTINGS ${urok_test_settings} EXITS ${urok_text_exits}
  MAN_PAGE infotest "a variant of the 2004\\(en2005 first-semester test with its own question set.")
urok_program(infotest_2002 KIND text FAMILY InformaticsTest
  TITLE "Тест з інформатики 2002-2003" "Informatics test 2002-2003"
  DESCRIPTION "Контрольний тест 2002-2003 навчального року: 36 запитань"
              "Control test of the 2002-2003 school year: 36 questions"
  SETTINGS ${urok_test_settings} EXITS ${urok_text_exits}
  MAN_PAGE infotest "the first-semester test of the 2002\\(en2003 school year.")
urok_program(pedtest KIND text FAMILY PedagogyTest
  TITLE "Тест з педагогіки" "Pedagogy test"
  SUMMARY "Тест з педагогіки: дидактика, методика, технологія" "Pedagogy test: didactics, methodology, technology"
  DESCRIPTION "21 запитання з дидактики, методики і технології навчання"
              "21 questions on didactics, methodology and technology of teaching"
  SETTINGS ${urok_test_settings} EXITS ${urok_text_exits})
urok_program(ticketdraw KIND text FAMILY TicketDraw
  TITLE "Жеребкування екзаменаційних білетів" "Exam ticket draw"
  DESCRIPTION "Випадковий білет від 0 до 20 для кожного учня" "A random ticket from 0 to 20 for each pupil"
  SETTINGS UROK_TEXT UROK_GRAPHICS UROK_FULLSCREEN UROK_AUDIO UROK_RESULTS UROK_SHOTS UROK_FAST UROK_SEED NO_COLOR
  EXITS ${urok_text_exits})
urok_program(pcpicture KIND graphics FAMILY PcPicture
  TITLE "Малюнок комп'ютера" "Computer set picture"
  SUMMARY "Малюнок персонального комп'ютера" "A line picture of a personal computer set"
  DESCRIPTION "Лінійний малюнок персонального комп'ютера" "A line picture of a personal computer set"
  SETTINGS ${urok_picture_settings} EXITS ${urok_picture_exits})
urok_program(rings KIND graphics FAMILY Rings
  TITLE "Кола" "Rings"
  SUMMARY "Концентричні кола" "Concentric circles"
  DESCRIPTION "Концентричні кола на екрані" "Concentric circles on the screen"
  SETTINGS ${urok_picture_settings} EXITS ${urok_picture_exits})
urok_program(urok-results KIND text FAMILY Report COMMAND
  SUMMARY "Звіт за журналами результатів тестів" "Report on the results journals of the tests"
  EXITS done wrong_arguments no_journal no_html no_report)
