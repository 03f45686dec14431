// Inside the program's module (linked with --pre-js): before the program
// starts, the working folder is mounted, an IndexedDB file system (once: a
// start again finds it), and what it holds is read, so that the program
// finds the fonts saved in this browser without waiting for them itself.
Module['preRun'] = [].concat(Module['preRun'] || [], () => {
  const folder = '/kalmo';
  if (FS.analyzePath(folder).exists) return;
  FS.mkdir(folder);
  FS.mount(IDBFS, {}, folder);
  addRunDependency('kalmo-files');
  FS.syncfs(true, (error) => {
    if (error) console.error('kalmo: the saved files could not be read:', error);
    removeRunDependency('kalmo-files');
  });
});
