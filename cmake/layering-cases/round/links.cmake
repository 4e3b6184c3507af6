# Each links the other: every include is linked, but the areas go round.
set(links_First Second)
set(tests_use_First )
set(links_Second First)
set(tests_use_Second )
set(areas First Second)
