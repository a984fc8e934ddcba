// The `log` namespace of the page API: writes page records to the application's log, and hands
// the routed log lines back to a page function or to the console.
(function () {
  if (!window.__NATIVE__) return;
  const internals = window.__NATIVE_INTERNALS__;
  const kLogEvent = 'log://log';
  // Terminal colour and cursor sequences in the routed lines.
  const kEscapes = /[\u001b\u009b][[()#;?]*(?:[0-9]{1,4}(?:;[0-9]{0,4})*)?[0-9A-ORZcf-nqry=><]/g;
  const kCallSite = /at\s+(?<functionName>.*?)\s+\((?<fileName>.*?):(?<lineNumber>\d+):(?<columnNumber>\d+)\)/;
  const kAnonymousCallSite = /at\s+(?<fileName>.*?):(?<lineNumber>\d+):(?<columnNumber>\d+)/;
  const kConsoleMethods = new Map([
    [1, 'log'],
    [2, 'debug'],
    [3, 'info'],
    [4, 'warn'],
    [5, 'error'],
  ]);

  // The call site of trace..error, read from the stack of an error made in writeRecord: the third
  // frame is the page code that called the level function.
  function callerLocation(stack) {
    if (!stack) return undefined;
    if (!stack.startsWith('Error')) {
      // WebKit frames, "function@place".
      const frames = stack
        .split('\n')
        .map((line) => line.split('@'))
        .filter((parts) => parts[0] !== '' && parts[1] !== '[native code]');
      return frames.length > 2 ? frames[2].filter((part) => part !== '').join('@') : undefined;
    }
    // V8 frames: "Error", then "    at function (file:line:column)".
    const line = (stack.split('\n')[3] || '').trim();
    if (!line) return undefined;
    const named = kCallSite.exec(line);
    if (named) {
      const g = named.groups;
      return g.functionName + '@' + g.fileName + ':' + g.lineNumber + ':' + g.columnNumber;
    }
    const anonymous = kAnonymousCallSite.exec(line);
    if (anonymous) {
      const g = anonymous.groups;
      return '<anonymous>@' + g.fileName + ':' + g.lineNumber + ':' + g.columnNumber;
    }
    return undefined;
  }

  // Called directly by each level function, which keeps the caller's frame third on the stack.
  function writeRecord(level, message, options) {
    const location = callerLocation(new Error().stack);
    const { file, line, keyValues } = options || {};
    return internals.invoke('plugin:log|log', { level, message, location, file, line, keyValues });
  }

  function trace(message, options) {
    return writeRecord(1, message, options);
  }
  function debug(message, options) {
    return writeRecord(2, message, options);
  }
  function info(message, options) {
    return writeRecord(3, message, options);
  }
  function warn(message, options) {
    return writeRecord(4, message, options);
  }
  function error(message, options) {
    return writeRecord(5, message, options);
  }

  function attachLogger(fn) {
    const handler = internals.transformCallback((event) => {
      const { message, level } = event.payload;
      fn({ message: message.replace(kEscapes, ''), level });
    }, false);
    return internals
      .invoke('plugin:event|listen', { event: kLogEvent, target: { kind: 'Any' }, handler })
      .then((eventId) => () => internals.invoke('plugin:event|unlisten', { event: kLogEvent, eventId }));
  }

  function attachConsole() {
    return attachLogger(({ message, level }) => {
      const method = kConsoleMethods.get(level);
      if (!method) throw new Error('unknown log level ' + level);
      console[method](message);
    });
  }

  Object.defineProperty(window.__NATIVE__, 'log', {
    value: Object.freeze(
      Object.assign(Object.create(null), { trace, debug, info, warn, error, attachLogger, attachConsole }),
    ),
    enumerable: true,
    writable: false,
    configurable: false,
  });
})();
