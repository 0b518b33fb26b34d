# Windows identification through the real version query, once per Windows
# version a Wine prefix can report. The expected texts follow from the numbers
# Wine reports for each version (64-bit prefix, no supported-OS manifest in the
# probe, so win8, win81 and win10 all report 6.2.9200):
#   winxp64  5.2.3790 SP2, product type 1      win2003 5.2.3790 SP2, type 3
#   vista    6.0.6002 SP2, type 1              win2008 6.0.6002 SP2, type 3
#   win7     6.1.7601 SP1, type 1              win8/win81/win10 6.2.9200, type 1
#   win2k    5.0.2195 SP4, type 1              winxp   5.1.2600 SP3, type 1, suite 0x100
#   nt40     4.0.1381 SP6a, type 1             nt351   3.51.1057 SP5, type 1
#   win95    4.0.950 "", platform 1            win98   4.10.2222 " A ", platform 1
#   winme    4.90.3000 " ", platform 1         win31   3.10.0 "Win32s 1.3", platform 0
# The 9x modes still answer the extended query (product type 0), so the
# legacy registry path is covered by the native tests only.
add_executable(version_probe ${CMAKE_SOURCE_DIR}/tests/win/version_probe.cpp ${WIN_SUPPORT})
target_include_directories(version_probe PRIVATE ${CMAKE_SOURCE_DIR}/tests/win)
target_link_libraries(version_probe PRIVATE velkor_win32)
target_link_options(version_probe PRIVATE ${WIN_STATIC})

# winecfg sets these in a 64-bit prefix.
function(velkor_winver_test version kind platform name version_text long_text)
  add_test(NAME win.sysinfo.${version}
           COMMAND version_probe ${kind} ${platform} ${name} ${version_text} ${long_text})
  set_tests_properties(win.sysinfo.${version} PROPERTIES
                       ENVIRONMENT "${ENV_WINE_TEMPLATE};WINE_WINVER=${version}" TIMEOUT 300)
endfunction()

# winecfg refuses these in a 64-bit prefix; the probe writes Wine's version value itself.
function(velkor_wine_version_test version kind platform name version_text long_text)
  add_test(NAME win.sysinfo.${version}
           COMMAND version_probe --wine-version ${version} ${kind} ${platform} ${name}
                   ${version_text} ${long_text})
  set_tests_properties(win.sysinfo.${version} PROPERTIES ENVIRONMENT "${ENV_WINE_TEMPLATE}"
                       TIMEOUT 300)
endfunction()

velkor_winver_test(winxp64 10 2 "Microsoft Windows XP" "5.02.3790"
                   "Microsoft Windows XP 5.02.3790 Service Pack 2 Professional")
velkor_winver_test(win2003 10 2 "Microsoft Windows XP" "5.02.3790"
                   "Microsoft Windows XP 5.02.3790 Service Pack 2 Server")
velkor_winver_test(vista 10 2 "Microsoft Windows XP" "6.00.6002"
                   "Microsoft Windows XP 6.00.6002 Service Pack 2 Professional")
velkor_winver_test(win2008 10 2 "Microsoft Windows XP" "6.00.6002"
                   "Microsoft Windows XP 6.00.6002 Service Pack 2 Server")
velkor_winver_test(win7 10 2 "Microsoft Windows XP" "6.01.7601"
                   "Microsoft Windows XP 6.01.7601 Service Pack 1 Professional")
foreach(version win8 win81 win10)
  velkor_winver_test(${version} 10 2 "Microsoft Windows XP" "6.02.9200"
                     "Microsoft Windows XP 6.02.9200 Professional")
endforeach()

velkor_wine_version_test(win2k 8 2 "Microsoft Windows 2000" "5.00.2195"
                         "Microsoft Windows 2000 5.00.2195 Service Pack 4 Professional")
velkor_wine_version_test(winxp 10 2 "Microsoft Windows XP" "5.01.2600"
                         "Microsoft Windows XP 5.01.2600 Service Pack 3 Professional Personal")
velkor_wine_version_test(nt40 6 2 "Microsoft Windows NT" "4.00.1381"
                         "Microsoft Windows NT 4.00.1381 Service Pack 6a Professional")
velkor_wine_version_test(nt351 6 2 "Microsoft Windows NT" "3.51.1057"
                         "Microsoft Windows NT 3.51.1057 Service Pack 5 Professional")
velkor_wine_version_test(win95 1 1 "Microsoft Windows 95" "4.00.950"
                         "Microsoft Windows 95 4.00.950")
velkor_wine_version_test(win98 4 1 "Microsoft Windows 98 SE" "4.10.2222"
                         "Microsoft Windows 98 SE 4.10.2222  A ")
velkor_wine_version_test(winme 5 1 "Microsoft Windows Me" "4.90.3000"
                         "Microsoft Windows Me 4.90.3000  ")
velkor_wine_version_test(win31 0 0 "Microsoft Windows 3.11" "3.10.0"
                         "Microsoft Windows 3.11 3.10.0 Win32s 1.3")
