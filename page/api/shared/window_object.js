// What windows, web views and windows-with-web-view share: their label, the page-local listeners
// of the two creation events, event helpers aimed at the object, and the creation call that fires
// those events.
import { emit, emitTo, listen, once } from '../event.js';
import { PhysicalPosition } from '../dpi.js';
import { invoke } from './internals.js';

const kCreationEvents = ['native://created', 'native://error'];

export class WindowObject {
  #kind;
  #localListeners = Object.create(null);

  // `kind` is the event-target kind of the object: "Window", "Webview" or "WebviewWindow".
  constructor(kind, label) {
    this.#kind = kind;
    this.label = label;
  }

  async listen(event, handler) {
    return this.#listenWith(listen, event, handler);
  }

  // A creation event fires at most once per object, so `once` keeps it like `listen` does.
  async once(event, handler) {
    return this.#listenWith(once, event, handler);
  }

  async emit(event, payload) {
    if (kCreationEvents.includes(event)) return this.#emitLocally(event, payload);
    return emit(event, payload);
  }

  async emitTo(target, event, payload) {
    if (kCreationEvents.includes(event)) return this.#emitLocally(event, payload);
    return emitTo(target, event, payload);
  }

  async #listenWith(listenFunction, event, handler) {
    if (!kCreationEvents.includes(event)) {
      return listenFunction(event, handler, { target: { kind: this.#kind, label: this.label } });
    }
    const handlers = (this.#localListeners[event] ??= []);
    handlers.push(handler);
    return () => {
      const index = handlers.indexOf(handler);
      if (index !== -1) handlers.splice(index, 1);
    };
  }

  #emitLocally(event, payload) {
    // A failing handler must not keep the event from the others.
    for (const handler of (this.#localListeners[event] ?? []).slice()) {
      try {
        handler({ event, id: -1, payload });
      } catch (reason) {
        console.error(reason);
      }
    }
  }
}

// The statics of a class of window objects: the object of a label, the current one, all of them.
export function defineLookups(ObjectClass, getAll, getCurrent) {
  const statics = {
    async getByLabel(label) {
      return (await getAll()).find((object) => object.label === label) ?? null;
    },
    getCurrent,
    getAll,
  };
  for (const [name, value] of Object.entries(statics)) {
    Object.defineProperty(ObjectClass, name, { value, writable: true, configurable: true });
  }
}

// Sends the creation command of a new object; the object's local listeners learn the outcome.
// A failure throws nothing: it is the payload of "native://error".
export function createNativeObject(object, cmd, args) {
  invoke(cmd, args).then(
    () => object.emit('native://created'),
    (reason) => object.emit('native://error', reason),
  );
}

// The options of a new window: the parent as its label, and the new label.
export function windowCreationOptions(label, options) {
  const prepared = { ...options, label };
  if (options.parent !== undefined && options.parent !== null && typeof options.parent !== 'string') {
    prepared.parent = options.parent.label;
  }
  return prepared;
}

// Listens to several events at once; resolves to one function that removes every listener. If
// one listen fails, those already made are removed again before the failure is passed on.
export async function listenToAll(object, handlers) {
  const unlisteners = [];
  try {
    for (const [event, handler] of handlers) unlisteners.push(await object.listen(event, handler));
  } catch (reason) {
    await Promise.allSettled(unlisteners.map((unlisten) => unlisten()));
    throw reason;
  }
  return async () => {
    await Promise.all(unlisteners.map((unlisten) => unlisten()));
  };
}

// A handler that receives each event with its payload converted.
export function withPayload(handler, convert) {
  return (event) => handler({ ...event, payload: convert(event.payload) });
}

// The drag-and-drop helper of windows and web views: the four drag events as one kind of event
// whose payload tells which it is.
export async function onDragDropEvent(handler) {
  const position = (payload) => new PhysicalPosition(payload.position);
  const forward = (convert) => withPayload(handler, convert);
  return listenToAll(this, [
    ['native://drag-enter', forward((p) => ({ type: 'enter', paths: p.paths, position: position(p) }))],
    ['native://drag-over', forward((p) => ({ type: 'over', position: position(p) }))],
    ['native://drag-drop', forward((p) => ({ type: 'drop', paths: p.paths, position: position(p) }))],
    ['native://drag-leave', forward(() => ({ type: 'leave' }))],
  ]);
}
