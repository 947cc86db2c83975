# What `cmake --install` puts under the prefix: the two libraries with their
# headers, the CMake package (find_package(bissextos 1 CONFIG): targets
# bissextos::console and bissextos::data) and the pkg-config files
# (bissextos-console, bissextos-data), both relocatable: each finds the
# prefix from its own place. Then the programs and the manual pages.
include(CMakePackageConfigHelpers)

install(TARGETS bissextos_console bissextos_data EXPORT bissextos_alvos
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/bissextos DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(pasta_do_pacote ${CMAKE_INSTALL_LIBDIR}/cmake/bissextos)
install(EXPORT bissextos_alvos NAMESPACE bissextos:: DESTINATION ${pasta_do_pacote} FILE bissextosTargets.cmake)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/bissextosConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/bissextosConfig.cmake
                              INSTALL_DESTINATION ${pasta_do_pacote})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/bissextosConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/bissextosConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/bissextosConfigVersion.cmake
        DESTINATION ${pasta_do_pacote})

# pkg-config: the prefix as the way up from the .pc file's own folder
# (${pcfiledir}), so the tree can be moved. A static link of the reader
# into a C program needs the C++ runtime: what the C++ compiler links that
# the C compiler does not (libstdc++ and libm with g++, libc++ with clang's).
set(pasta_pkgconfig ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(pc_prefixo "${CMAKE_INSTALL_PREFIX}")
  set(pc_libdir "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(pc_includedir "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  string(REGEX REPLACE "[^/]+" ".." subida "${pasta_pkgconfig}")
  set(pc_prefixo "\${pcfiledir}/${subida}")
  set(pc_libdir "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
set(pc_runtime "")
foreach(biblioteca IN LISTS CMAKE_CXX_IMPLICIT_LINK_LIBRARIES)
  if(NOT biblioteca IN_LIST CMAKE_C_IMPLICIT_LINK_LIBRARIES AND NOT "-l${biblioteca}" IN_LIST pc_runtime)
    if(IS_ABSOLUTE "${biblioteca}")
      list(APPEND pc_runtime "${biblioteca}")
    else()
      list(APPEND pc_runtime "-l${biblioteca}")
    endif()
  endif()
endforeach()
list(JOIN pc_runtime " " pc_runtime)
set(pc_cflags "")
if(WIN32 AND BUILD_SHARED_LIBS)
  set(pc_cflags " -DBISSEXTOS_DLL")
endif()
foreach(parte console data)
  get_target_property(pc_nome_da_biblioteca bissextos_${parte} OUTPUT_NAME)
  if(NOT pc_nome_da_biblioteca)
    set(pc_nome_da_biblioteca bissextos_${parte})
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/bissextos-${parte}.pc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/bissextos-${parte}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/bissextos-${parte}.pc DESTINATION ${pasta_pkgconfig})
endforeach()

# The interface's manual page, named for the library so as not to stand for
# another library's getch(3).
install(FILES ${PROJECT_SOURCE_DIR}/man/libbissextos.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)

if(BISSEXTOS_PROGRAMAS)
  install(TARGETS bissextos teclas RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # One page describes both programs; `man teclas` finds it under its own name.
  install(FILES ${PROJECT_SOURCE_DIR}/man/bissextos.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/man/bissextos.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 RENAME teclas.1)
endif()
