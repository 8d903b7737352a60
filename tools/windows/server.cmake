# The Windows deliverable: Plotvane64.dll or Plotvane32.dll, an in-process
# automation server with its type library embedded as TYPELIB resource 1.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(PV_SERVER Plotvane64)
  set(PV_WIDL_TARGET --win64)
else()
  set(PV_SERVER Plotvane32)
  set(PV_WIDL_TARGET --win32)
endif()

target_link_libraries(pv_com PUBLIC ole32 oleaut32 uuid advapi32)
target_link_libraries(pv_surface PUBLIC gdi32)
add_link_options(-static -static-libgcc -static-libstdc++)

# The exports go into the DLL itself, not into the automation library.
get_target_property(pv_automation_sources pv_automation SOURCES)
list(FILTER pv_automation_sources EXCLUDE REGEX "_win\\.cpp$")
set_property(TARGET pv_automation PROPERTY SOURCES ${pv_automation_sources})

# The IDL comes from the Linux build's write_idl (tools/windows.sh builds it first),
# which describes either deliverable from the same member table.
set(PV_WRITE_IDL "" CACHE FILEPATH "write_idl of the Linux build")
if(NOT EXISTS "${PV_WRITE_IDL}")
  message(FATAL_ERROR "PV_WRITE_IDL must name the Linux build's write_idl (tools/windows.sh sets it)")
endif()
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(PV_BITS 64)
else()
  set(PV_BITS 32)
endif()
set(PV_IDL ${CMAKE_BINARY_DIR}/${PV_SERVER}.idl)
set(PV_TLB ${CMAKE_BINARY_DIR}/${PV_SERVER}.tlb)
add_custom_command(OUTPUT ${PV_IDL}
  COMMAND ${PV_WRITE_IDL} ${PV_BITS} ${PV_IDL}
  DEPENDS ${PV_WRITE_IDL}
  COMMENT "Writing the IDL of ${PV_SERVER}")
# widl finds the system IDL files in libwine-dev and stdole2.tlb in Wine's own libraries.
find_file(PV_STDOLE2 stdole2.tlb
  PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/i386-linux-gnu/wine/i386-windows
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
get_filename_component(PV_STDOLE2_DIR ${PV_STDOLE2} DIRECTORY)
add_custom_command(OUTPUT ${PV_TLB}
  COMMAND ${PV_WIN_TRIPLET}-widl ${PV_WIDL_TARGET} -t -I/usr/include/wine/wine/windows
          -L${PV_STDOLE2_DIR} -o ${PV_TLB} ${PV_IDL}
  DEPENDS ${PV_IDL}
  COMMENT "Compiling the type library of ${PV_SERVER}")
set(PV_RC ${CMAKE_BINARY_DIR}/typelibrary.rc)
file(WRITE ${PV_RC} "1 TYPELIB \"${PV_TLB}\"\n")
set_source_files_properties(${PV_RC} PROPERTIES OBJECT_DEPENDS ${PV_TLB})

add_library(${PV_SERVER} SHARED automation/server_win.cpp automation/server.def ${PV_RC})
set_target_properties(${PV_SERVER} PROPERTIES PREFIX "")
target_link_libraries(${PV_SERVER} PRIVATE pv_automation)
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
  target_link_options(${PV_SERVER} PRIVATE -Wl,--kill-at -Wl,--enable-stdcall-fixup)
endif()

# The C++ client the Wine tests drive the DLL with (tools/windows/test.sh), built
# against the DLL's own IDL as a compiled client is: the header widl makes of it.
set(PV_HEADER ${CMAKE_BINARY_DIR}/${PV_SERVER}.h)
add_custom_command(OUTPUT ${PV_HEADER}
  COMMAND ${PV_WIN_TRIPLET}-widl ${PV_WIDL_TARGET} -h -I/usr/include/wine/wine/windows -o ${PV_HEADER} ${PV_IDL}
  DEPENDS ${PV_IDL}
  COMMENT "Writing the C++ header of ${PV_SERVER}")
add_executable(pv_client tests/windows/client_win.cpp ${PV_HEADER})
target_include_directories(pv_client PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
target_compile_definitions(pv_client PRIVATE PV_SERVER_HEADER="${PV_SERVER}.h")
target_link_libraries(pv_client PRIVATE pv_text ole32 oleaut32 uuid advapi32 gdi32)

# The host's life around the DLL: threads in the multithreaded apartment, the process
# ending by itself, unloading and loading again (tools/windows/test.sh).
add_executable(pv_lifetime tests/windows/lifetime_win.cpp ${PV_HEADER})
target_include_directories(pv_lifetime PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
target_compile_definitions(pv_lifetime PRIVATE PV_SERVER_HEADER="${PV_SERVER}.h")
target_link_libraries(pv_lifetime PRIVATE pv_text ole32 oleaut32 uuid)

# Charts a second from the DLL through IDraw's table (tools/bench_dll.sh).
add_executable(pv_dll_rate bench/windows/dll_rate_win.cpp ${PV_HEADER})
target_include_directories(pv_dll_rate PRIVATE ${CMAKE_BINARY_DIR})
target_compile_definitions(pv_dll_rate PRIVATE PV_SERVER_HEADER="${PV_SERVER}.h")
target_link_libraries(pv_dll_rate PRIVATE ole32 oleaut32 uuid)

# Reading and writing files whole through the system's calls, which no automation
# member reaches for reading (tools/windows/test.sh).
add_executable(pv_file_test tests/windows/file_test_win.cpp)
target_link_libraries(pv_file_test PRIVATE pv_encoders)
