// The program on the page: its settings, its data files and its terminal are the page's
// (page/page.js), handed to the module factory as `page`. Workers skip this: the file system
// and the environment live on the browser's thread.
if (typeof window === 'object' && Module['page']) {
  Module['preRun'] = [].concat(Module['preRun'] || [], () => {
    const page = Module['page'];
    Object.assign(ENV, page.environment);
    FS.mkdir('/data');
    // No destructuring here: emscripten's minifier of this version mangles it.
    for (const name in page.dataFiles) {
      FS.writeFile('/data/' + name, page.dataFiles[name]);
    }
    FS.chdir('/data');
    // Byte by byte, as a terminal shows them: a prompt has no newline to wait for.
    TTY.default_tty_ops.put_char = (tty, byte) => { if (byte !== null) page.terminalByte(byte); };
    TTY.default_tty_ops.fsync = () => {};
  });
  Module['onExit'] = (status) => Module['page'].exited(status);
}
