# Lists the dynamic symbols libhalnet.so defines (nm -D --defined-only) and checks that they are
# exactly the export table, the data module pointer UDPModule and the symbols of EHalnetError.
#   cmake -DNM=<nm> -DLIBRARY=<libhalnet.so> -P check_exports.cmake
cmake_minimum_required(VERSION 3.25)
set(expected
    WinSock_Init WinSock_End Kivonet_Open Kivonet_Close Kivonet_Give_Up Kivonet_Chain_Attempts Kivo_HALNETDEV_Open Kivo_HALNETDEV_Close
    DllWait Halnet_Dll_Ver
    Kivo_Set_Repray Kivo_Set_LLD Kivo_Set_ULD Kivo_Set_THRESH Kivo_Set_ZERO Kivo_Meas_Mode
    Kivo_Data_Block Kivo_RAM_Block Kivo_Mem_Clr_Mode Kivo_RtLt_Clr_Mode
    Kivo_Pha_Pset Kivo_Pha_Pset_Sub Kivo_Mcs_Pset Kivo_Mcs_Pset_Sub
    Kivo_Pha_Start Kivo_Pha_Stop Kivo_Mem_Clr Kivo_Cmnd_IO
    Kivo_Mca_Status Kivo_Mcs_Status Kivo_R_L_time Kivo_Dtime
    Kivo_PHA_Read Kivo_PHA_AllRead Kivo_Zero_Gain
    Kivo_Biend_t Kivo_Biend_l Kivo_Biend_s Kivo_Biend_l_a Kivo_Biend_s_a
    UDPModule)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(found "")
set(extra "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
    set(name "${CMAKE_MATCH_1}")
    if(name MATCHES "^_Z(T[ISV]|NK?)12EHalnetError")
      continue()
    endif()
    list(APPEND found "${name}")
    if(NOT name IN_LIST expected)
      list(APPEND extra "${name}")
    endif()
  endif()
endforeach()
set(missing "")
foreach(name IN LISTS expected)
  if(NOT name IN_LIST found)
    list(APPEND missing "${name}")
  endif()
endforeach()
if(NOT listing MATCHES " _ZTI12EHalnetError\n")
  list(APPEND missing "typeinfo for EHalnetError")
endif()
if(missing OR extra)
  message(FATAL_ERROR "libhalnet.so exports differ.\n missing: ${missing}\n unexpected: ${extra}")
endif()
list(LENGTH found count)
message(STATUS "libhalnet.so exports the ${count} expected symbols")
