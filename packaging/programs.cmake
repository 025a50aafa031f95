# The ten programs as the desktop menu shows them: program, whether it runs in
# a text screen, then its name and one-line description in Ukrainian and in
# English, fields separated by "|".
set(urok_menu_entries
  "infotest_a|text|Тест з інформатики 2004-2005, варіант A|Informatics test 2004-2005, variant A|Контрольний тест: 36 запитань, оцінка за 12-бальною шкалою|Control test: 36 questions, a mark on the 12-point scale"
  "infotest_b|text|Тест з інформатики 2004-2005, варіант B|Informatics test 2004-2005, variant B|Контрольний тест: 36 запитань, оцінка за 12-бальною шкалою|Control test: 36 questions, a mark on the 12-point scale"
  "infotest_c|text|Тест з інформатики 2004-2005, варіант C|Informatics test 2004-2005, variant C|Контрольний тест: 36 запитань, оцінка за 12-бальною шкалою|Control test: 36 questions, a mark on the 12-point scale"
  "infotest_d|text|Тест з інформатики 2004-2005, варіант D|Informatics test 2004-2005, variant D|Оновлений контрольний тест: 36 запитань, оцінка за 12-бальною шкалою|Reworked control test: 36 questions, a mark on the 12-point scale"
  "infotest_e|text|Тест з інформатики 2004-2005, варіант E|Informatics test 2004-2005, variant E|Контрольний тест зі своїм набором запитань: 36 запитань|Control test with its own question set: 36 questions"
  "infotest_2002|text|Тест з інформатики 2002-2003|Informatics test 2002-2003|Контрольний тест 2002-2003 навчального року: 36 запитань|Control test of the 2002-2003 school year: 36 questions"
  "pedtest|text|Тест з педагогіки|Pedagogy test|21 запитання з дидактики, методики і технології навчання|21 questions on didactics, methodology and technology of teaching"
  "ticketdraw|text|Жеребкування екзаменаційних білетів|Exam ticket draw|Випадковий білет від 0 до 20 для кожного учня|A random ticket from 0 to 20 for each pupil"
  "pcpicture|graphics|Малюнок комп'ютера|Computer set picture|Лінійний малюнок персонального комп'ютера|A line picture of a personal computer set"
  "rings|graphics|Кола|Rings|Концентричні кола на екрані|Concentric circles on the screen"
)
