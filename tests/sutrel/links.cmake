target_link_libraries(${target} PRIVATE sutrel)
