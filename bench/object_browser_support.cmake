# A benchmark program over the object Browser: the Browser is inner code of the painter module, so the program
# links its object library. Its workspace's classes are compiled by the virtual machine's compile core, which is
# internal to that module: its sources are compiled in.
function(add_object_browser_bench target source)
  add_executable(${target} ${source})
  set(qxvm190_source ${CMAKE_SOURCE_DIR}/ide/qxvm190/source)
  file(GLOB forms CONFIGURE_DEPENDS ${qxvm190_source}/form_*.cpp)
  target_sources(${target} PRIVATE ${qxvm190_source}/source_lexer.cpp ${qxvm190_source}/source_parser.cpp
                                   ${qxvm190_source}/source_digest.cpp
                                   ${qxvm190_source}/compiled_entry.cpp ${forms})
  target_link_libraries(${target} PRIVATE QXLIB190_core qxhost benchmark::benchmark)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/bench ${CMAKE_SOURCE_DIR}/ide/qxvm190)
endfunction()
