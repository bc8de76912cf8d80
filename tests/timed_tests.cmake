# Read by CTest after the test lists that gtest_discover_tests found.
#
# Tests that hold the program to the wall clock (a pause of two seconds, a
# key within the short delay of the end) run alone, after the others, so
# that a machine busy with the rest of the tests cannot make them late. A
# new test of that kind gets a line here: a regular expression for its full
# name. A line that names no test is an error, so that a renamed test is not
# quietly run alongside the others.
set(PELMORA_TIMED_TESTS
  "^ProgramTest\\.InvalidOptionPausesTwoSecondsThenShowsTheMenuAgain$"
  "^ProgramTest\\.AKeyEndsThePauseAndStartsTheNextReply$"
  "^ProgramTest\\.CtrlCDuringThePauseEndsItAndBreaksAtTheNextPrompt$"
  "^ProgramTest\\.InvalidTerrainReplyPausesAndReadsTheWordAgain$"
  "^ProgramTest\\.BreakKeyDuringThePauseDropsTheKeysTypedAhead$"
  "^PtySession\\.AnswersTheKeyboardQueryOnlyWhenAskedAndBeforeLaterReplies$"
  "^Handover\\.StopDuringThePauseBalances$"
  "^Handover\\.AnswerDuringThePauseDoesNotEndIt$"
  "^Handover\\.KeyTypedBeforeThePauseDoesNotShortenIt$"
  "^Handover\\.LateAnswerIsNotLeftForTheNextProgram$"
)

# Before the test programs are built there are no lists to look in.
set(pelmora_found ${PELMORA_UNIT_TESTS} ${PELMORA_E2E_TESTS})
if(pelmora_found)
  foreach(pattern IN LISTS PELMORA_TIMED_TESTS)
    set(pelmora_matched "")
    foreach(name IN LISTS pelmora_found)
      if(name MATCHES "${pattern}")
        list(APPEND pelmora_matched "${name}")
      endif()
    endforeach()
    if(NOT pelmora_matched)
      message(FATAL_ERROR "tests/timed_tests.cmake: no test matches ${pattern}")
    endif()
    foreach(name IN LISTS pelmora_matched)
      list(FIND PELMORA_UNIT_TESTS "${name}" pelmora_unit_index)
      if(pelmora_unit_index GREATER -1)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL ON LABELS "unit;timed")
      else()
        set_tests_properties(${name} PROPERTIES RUN_SERIAL ON LABELS "e2e;timed")
      endif()
    endforeach()
  endforeach()
endif()
