// Under node the program reads the caller's environment (its DEMO_* settings) as a native
// program does; emscripten otherwise gives it a fixed one of its own.
Module['preRun'] = [].concat(Module['preRun'] || [], () => Object.assign(ENV, process.env));
