# High links nothing, yet its header and its tests include Low.
set(links_High )
set(tests_use_High )
set(links_Low )
set(tests_use_Low )
set(areas High Low)
