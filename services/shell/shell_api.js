// The `shell` namespace of the page API: opens a URL or path with the system's handler, or with
// a named application, and runs the programs the grant allows: to their end (`execute`) or as a
// `Child` whose output arrives as events (`spawn`).
(function () {
  if (!window.__NATIVE__) return;
  const internals = window.__NATIVE_INTERNALS__;
  const Channel = internals.Channel;
  // Taken before the page's own scripts run, so a page that replaces them changes nothing here.
  const assign = Object.assign;
  const freeze = Object.freeze;
  const isArray = Array.isArray;

  function invoke(command, args) {
    return internals.invoke(command, args);
  }

  function open(path, openWith) {
    return invoke('plugin:shell|open', { path, with: openWith });
  }

  // Listeners by event name, called in the order they were added.
  class EventEmitter {
    constructor() {
      this.eventListeners = Object.create(null);
    }

    addListener(eventName, listener) {
      return this.on(eventName, listener);
    }

    removeListener(eventName, listener) {
      return this.off(eventName, listener);
    }

    on(eventName, listener) {
      return this.insertListener(eventName, listener, false);
    }

    once(eventName, listener) {
      return this.on(eventName, this.onceWrapper(eventName, listener));
    }

    off(eventName, listener) {
      const listeners = this.eventListeners[eventName];
      if (listeners) {
        this.eventListeners[eventName] = listeners.filter((each) => each !== listener);
      }
      return this;
    }

    removeAllListeners(eventName) {
      if (eventName) {
        delete this.eventListeners[eventName];
      } else {
        this.eventListeners = Object.create(null);
      }
      return this;
    }

    // Calls the listeners of the name as they stand when it starts; whether there were any.
    emit(eventName, arg) {
      const listeners = this.eventListeners[eventName];
      if (!listeners || listeners.length === 0) return false;
      for (const listener of listeners.slice()) listener(arg);
      return true;
    }

    listenerCount(eventName) {
      const listeners = this.eventListeners[eventName];
      return listeners ? listeners.length : 0;
    }

    prependListener(eventName, listener) {
      return this.insertListener(eventName, listener, true);
    }

    prependOnceListener(eventName, listener) {
      return this.prependListener(eventName, this.onceWrapper(eventName, listener));
    }

    insertListener(eventName, listener, first) {
      const listeners = this.eventListeners[eventName];
      if (!listeners) {
        this.eventListeners[eventName] = [listener];
      } else if (first) {
        listeners.unshift(listener);
      } else {
        listeners.push(listener);
      }
      return this;
    }

    // The wrapper removes itself before the listener runs, so a listener that emits again is not
    // called twice.
    onceWrapper(eventName, listener) {
      const wrapper = (arg) => {
        this.removeListener(eventName, wrapper);
        listener(arg);
      };
      return wrapper;
    }
  }

  // A spawned program: its input and its end.
  class Child {
    constructor(pid) {
      this.pid = pid;
    }

    async write(data) {
      await invoke('plugin:shell|stdin_write', { pid: this.pid, buffer: data });
    }

    async kill() {
      await invoke('plugin:shell|kill', { cmd: 'killChild', pid: this.pid });
    }
  }

  // A program the grant names, with its arguments and options. Emits "close" with how it ended
  // and "error" with an error text; its output arrives as "data" on `stdout` and `stderr`.
  class Command extends EventEmitter {
    constructor(program, args = [], options) {
      super();
      this.stdout = new EventEmitter();
      this.stderr = new EventEmitter();
      this.program = program;
      this.args = typeof args === 'string' ? [args] : args;
      this.options = options ?? {};
    }

    static create(program, args = [], options) {
      return new Command(program, args, options);
    }

    static sidecar(program, args = [], options) {
      const command = new Command(program, args, options);
      command.options.sidecar = true;
      return command;
    }

    async spawn() {
      const channel = new Channel();
      channel.onmessage = (message) => {
        switch (message.event) {
          case 'Error':
            this.emit('error', message.payload);
            break;
          case 'Terminated':
            this.emit('close', message.payload);
            break;
          case 'Stdout':
            this.stdout.emit('data', message.payload);
            break;
          case 'Stderr':
            this.stderr.emit('data', message.payload);
            break;
        }
      };
      const args = this.frozenArgs();
      const pid = await invoke('plugin:shell|spawn', {
        program: this.program,
        args,
        options: this.options,
        onEvent: channel,
      });
      return new Child(pid);
    }

    async execute() {
      const args = this.frozenArgs();
      return invoke('plugin:shell|execute', { program: this.program, args, options: this.options });
    }

    frozenArgs() {
      if (isArray(this.args)) freeze(this.args);
      return this.args;
    }
  }

  Object.defineProperty(window.__NATIVE__, 'shell', {
    value: freeze(assign(Object.create(null), { open, Command, Child, EventEmitter })),
    enumerable: true,
    writable: false,
    configurable: false,
  });
})();
