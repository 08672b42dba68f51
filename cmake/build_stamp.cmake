# The build stamp shown by the fatal error screen and the build banner.
# string(TIMESTAMP) honours SOURCE_DATE_EPOCH, so builds can be reproduced.
string(TIMESTAMP LUMO_STAMP_MONTH "%m" UTC)
string(TIMESTAMP LUMO_STAMP_DAY "%d" UTC)
string(TIMESTAMP LUMO_STAMP_YEAR "%y" UTC)
string(TIMESTAMP LUMO_STAMP_TIME "%H:%M:%S" UTC)
string(TIMESTAMP LUMO_STAMP_FULL_YEAR "%Y" UTC)
math(EXPR LUMO_STAMP_MONTH_NUM "${LUMO_STAMP_MONTH} + 0")
if(LUMO_STAMP_MONTH_NUM LESS 10)
  set(LUMO_STAMP_DATE " ${LUMO_STAMP_MONTH_NUM}/${LUMO_STAMP_DAY}/${LUMO_STAMP_YEAR}")
else()
  set(LUMO_STAMP_DATE "${LUMO_STAMP_MONTH_NUM}/${LUMO_STAMP_DAY}/${LUMO_STAMP_YEAR}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_stamp.h.in ${CMAKE_BINARY_DIR}/generated/build_stamp.h @ONLY)
