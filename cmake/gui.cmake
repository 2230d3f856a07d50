find_package(Qt6 REQUIRED COMPONENTS Widgets Concurrent Test)

file(GLOB GUI_SOURCES CONFIGURE_DEPENDS src/ui/*.cpp src/rewrite/*_window.cpp src/app/*_window.cpp)
list(FILTER GUI_SOURCES EXCLUDE REGEX "_test\\.cpp$")
add_library(quorvane_gui STATIC ${GUI_SOURCES})
target_link_libraries(quorvane_gui PUBLIC quorvane_core Qt6::Widgets Qt6::Concurrent)
set_target_properties(quorvane_gui PROPERTIES AUTOMOC ON)

add_executable(quorvane-gui src/app/gui_main.cpp)
target_link_libraries(quorvane-gui PRIVATE quorvane_gui)
add_dependencies(quorvane quorvane-gui)

file(GLOB GUI_TESTS CONFIGURE_DEPENDS src/ui/*_test.cpp src/app/*_window_test.cpp src/rewrite/*_window_test.cpp
  tests/temp_dir_support.cpp)
if(GUI_TESTS)
  add_executable(quorvane_gui_tests ${GUI_TESTS})
  target_link_libraries(quorvane_gui_tests PRIVATE quorvane_gui Qt6::Test GTest::gtest)
  target_include_directories(quorvane_gui_tests PRIVATE tests)
  set_target_properties(quorvane_gui_tests PROPERTIES AUTOMOC ON)
  target_compile_definitions(quorvane_gui_tests PRIVATE QUORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(quorvane_gui_tests quorvane_data)
  add_test(NAME gui COMMAND quorvane_gui_tests)
  set_tests_properties(gui PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()

add_executable(quorvane_screenshots src/app/screenshots_main.cpp)
target_link_libraries(quorvane_screenshots PRIVATE quorvane_gui)

# A timed trace of the spintax colouring on a large text (`make bench` runs it).
if(QUORVANE_BENCH AND NOT QUORVANE_SANITIZE)
  add_executable(spintax_highlight_bench bench/gui/spintax_highlight_bench.cpp)
  target_link_libraries(spintax_highlight_bench PRIVATE quorvane_gui)
endif()
