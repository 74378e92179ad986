# Address and undefined-behaviour sanitizers for the test build.
