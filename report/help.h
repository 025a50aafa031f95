// --help of urok-results: its usage and options. The first line and the exit
// codes come from its description (programs.cmake).
#pragma once

#include "platform/command_line.h"

namespace urok::report {

inline constexpr ProgramHelp kHelp{
    .usage_uk =
    "Запуск: urok-results [--program НАЗВА] [--since РРРР-ММ-ДД] [--surname ТЕКСТ]\n"
    "                     [--html ФАЙЛ] [--csv] [--items] ЖУРНАЛ...\n"
    "        urok-results --help | --version\n",
    .usage_en =
    "Usage: urok-results [--program NAME] [--since YYYY-MM-DD] [--surname TEXT]\n"
    "                    [--html FILE] [--csv] [--items] JOURNAL...\n"
    "       urok-results --help | --version\n",
    .about_uk =
    "Читає журнали результатів (файли CSV, які тести пишуть, коли задано\n"
    "UROK_RESULTS) і друкує для кожного учня й програми останню завершену спробу\n"
    "з оцінкою, відсотком і кількістю спроб; розподіл оцінок; і для кожного\n"
    "запитання частку учнів, які відповіли правильно, від найважчого.\n"
    "\n"
    "  --program НАЗВА    лише ця програма (infotest_a, ..., pedtest, ticketdraw)\n"
    "  --since ДАТА       лише записи від цієї дати (місцевий час)\n"
    "  --surname ТЕКСТ    лише учні, чиє прізвище містить ТЕКСТ (регістр не важить)\n"
    "  --html ФАЙЛ        ще й записати звіт окремою сторінкою HTML\n"
    "  --csv              таблиця учнів у форматі CSV замість текстового звіту\n"
    "  --items            аналіз запитань: для кожного запитання складність,\n"
    "                     розрізнювальна здатність, вибрані варіанти і позначки,\n"
    "                     потім спроби, середнє, SD, KR-20 і SEM тесту (усі\n"
    "                     завершені спроби); з --csv у форматі CSV\n"
    "  --help             ця довідка\n"
    "  --version          версія urok\n"
    "\n"
    "Рядки журналу, які не вдається прочитати (обірвані, зіпсовані), пропускаються\n"
    "і підраховуються у стандартному потоці помилок.\n",
    .about_en =
    "Reads results journals (the CSV files the tests write when UROK_RESULTS is\n"
    "set) and prints, for each pupil and program, the latest completed attempt\n"
    "with mark, percent and number of attempts; the distribution of marks; and\n"
    "for each question the share of pupils who answered it right, hardest first.\n"
    "\n"
    "  --program NAME     only this program (infotest_a, ..., pedtest, ticketdraw)\n"
    "  --since DATE       only records of this local date and later\n"
    "  --surname TEXT     only pupils whose surname contains TEXT (any case)\n"
    "  --html FILE        also write the report as a self-contained HTML page\n"
    "  --csv              print the pupils' table as CSV instead of the text report\n"
    "  --items            print the item analysis instead: per program each\n"
    "                     question's facility, discrimination, options chosen and\n"
    "                     flags, hardest first, then attempts, mean, SD, KR-20\n"
    "                     and SEM of the test (every completed attempt); with\n"
    "                     --csv as CSV\n"
    "  --help             print this help\n"
    "  --version          print the version of urok\n"
    "\n"
    "Lines of a journal that cannot be read (torn, garbled) are skipped and\n"
    "counted on standard error.\n",
};

}  // namespace urok::report
