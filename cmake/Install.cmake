# cmake --install: the three programs, their data and a launcher under a prefix.
