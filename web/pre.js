// Runs before the program: the browser's storage under /morvax, where the game keeps its
// score file, loaded before main() and written back after every completed write.
(function() {
  var persistent = false;
  var syncing = false;
  var again = false;

  function problem(text) {
    if (Module["onStorageProblem"])
      Module["onStorageProblem"](text);
    else
      console.warn(text);
  }

  function persist() {
    if (!persistent)
      return;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function(error) {
      syncing = false;
      if (error) {
        persistent = false;
        problem("The browser refused to store the scores (" + error +
          "): they last for this visit.");
        return;
      }
      if (again) {
        again = false;
        persist();
      }
    });
  }

  // A stored entry that the browser's storage cannot load as a file or a folder (no contents,
  // no known mode) would end the loading with an error, and a folder stored where the score
  // file goes would keep every new best from being written. Such entries are taken out of
  // the store before it is loaded; the game's next write stores a good one in their place.
  var kScoreFile = "/morvax/Scores.txt";

  function loadable(path, entry) {
    if (entry === null || typeof entry !== "object" || typeof entry["mode"] !== "number" ||
        !(entry["timestamp"] instanceof Date))
      return false;
    if (FS.isDir(entry["mode"]))
      return path !== kScoreFile;
    if (FS.isFile(entry["mode"]))
      return typeof entry["contents"] === "string" || ArrayBuffer.isView(entry["contents"]);
    return false;
  }

  function mendStore(done) {
    var finished = false;
    function finish(error) {
      if (!finished) {
        finished = true;
        done(error);
      }
    }
    IDBFS.getDB("/morvax", function(error, db) {
      if (error)
        return finish(error);
      var transaction;
      try {
        transaction = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
      } catch (e) {
        return finish(e);
      }
      transaction.oncomplete = function() { finish(null); };
      transaction.onabort = function() { finish(transaction.error || new Error("aborted")); };
      transaction.onerror = function(event) {
        event.preventDefault();
        finish(transaction.error || event.target.error || new Error("failed"));
      };
      transaction.objectStore(IDBFS.DB_STORE_NAME).openCursor().onsuccess = function(event) {
        var cursor = event.target.result;
        if (!cursor)
          return;
        if (!loadable(cursor.key, cursor.value))
          cursor.delete();
        cursor.continue();
      };
    });
  }

  Module["preRun"] = Module["preRun"] || [];
  if (typeof Module["preRun"] === "function")
    Module["preRun"] = [Module["preRun"]];
  Module["preRun"].push(function() {
    FS.mkdir("/morvax");
    FS.chdir("/morvax");
    try {
      if (typeof indexedDB === "undefined" || indexedDB === null)
        throw new Error("no IndexedDB");
      FS.mount(IDBFS, {}, "/morvax");
    } catch (e) {
      problem("This browser keeps no storage for the page (" + e.message +
        "): the scores last for this visit.");
      return;
    }
    addRunDependency("morvax-storage");
    mendStore(function(error) {
      if (error) {
        problem("The browser refused its storage (" + error + "): the scores last for this visit.");
        removeRunDependency("morvax-storage");
        return;
      }
      FS.syncfs(true, function(error) {
        if (error)
          problem("The browser refused its storage (" + error + "): the scores last for this visit.");
        else
          persistent = true;
        removeRunDependency("morvax-storage");
      });
    });
    // The score file is written beside and renamed over the old one: the rename is the
    // moment the new scores count, so it is the moment they go to the browser's storage.
    var rename = FS.rename;
    FS.rename = function(from, to) {
      var result = rename.call(FS, from, to);
      if (to.indexOf("/morvax/") === 0 || FS.cwd().indexOf("/morvax") === 0)
        persist();
      return result;
    };
    var close = FS.close;
    FS.close = function(stream) {
      var wrote = (stream.flags & 3) !== 0;
      var result = close.call(FS, stream);
      if (wrote)
        persist();
      return result;
    };
  });
  Module["morvaxStorageIsPersistent"] = function() { return persistent; };
  Module["morvaxStorageSynced"] = function() { return !syncing && !again; };
})();
