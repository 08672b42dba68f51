# Writes the source of the long document of the shipped library: a made-up
# almanac of 64 chapters, long enough (well over 100 KB) to show how lumo
# scrolls, pages and searches in a big document. Run as
#   cmake -DOUT=<file> -P make_long_document.cmake
set(subjects "The lighthouse keeper" "A travelling printer" "The night train" "An old map"
             "The clockmaker" "A river barge" "The village library" "A winter garden")
set(verbs "counted" "mended" "described" "followed" "collected" "painted" "measured" "recorded")
set(objects "the tides of the northern bay" "every lamp along the harbour wall"
            "the paths between the hills" "the letters that came by the late post"
            "the names of the stars over the marsh" "the bells of the seven churches"
            "the books that nobody had opened for years" "the roads that led to the sea")
set(text "name: Long\nkind: text\nparent: Main\n---\n[A long document: an almanac of small stories]\n\n")
string(APPEND text "This document is long on purpose. Try PgDn and PgUp, End and Home, and\n")
string(APPEND text "F7 to find a word such as lighthouse or harbour.\n\n")
foreach(chapter RANGE 1 64)
  string(APPEND text "Chapter ${chapter}\n\n")
  foreach(line RANGE 1 40)
    math(EXPR s "(${chapter} + ${line}) % 8")
    math(EXPR v "(${chapter} * 3 + ${line}) % 8")
    math(EXPR o "(${chapter} * 5 + ${line} * 7) % 8")
    list(GET subjects ${s} subject)
    list(GET verbs ${v} verb)
    list(GET objects ${o} object)
    string(APPEND text "  ${chapter}.${line}  ${subject} ${verb} ${object}.\n")
  endforeach()
  string(APPEND text "\n")
endforeach()
string(APPEND text "The end of the almanac.\n")
file(WRITE "${OUT}" "${text}")
