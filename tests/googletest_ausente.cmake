# Stands in for the tests when GoogleTest is missing, so that ctest fails
# loudly instead of running nothing.
message(FATAL_ERROR "GoogleTest is missing, so the tests were not built. "
                    "Install it (Debian: apt-get install libgtest-dev) and configure again.")
