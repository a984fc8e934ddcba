// The `core` namespace: the bridge's own functions, channels, resource handles and the
// plugin-listener calls.
import { internals, invoke } from './shared/internals.js';
import { namespace } from './shared/namespace.js';

// The name of the method through which an argument object tells the bridge's serializer what to
// send in its place.
export const SERIALIZE_TO_IPC_FN = '__NATIVE_TO_IPC_KEY__';

export function transformCallback(callback, once = false) {
  return internals().transformCallback(callback, once);
}

export function convertFileSrc(filePath, protocol = 'asset') {
  return internals().convertFileSrc(filePath, protocol);
}

export function isNativeApp() {
  return Boolean(window.isNativeApp);
}

// The page end of a native message stream. Each message carries its send index; the fetches that
// bring messages in may finish out of order, so an early one waits until its predecessors are in.
export class Channel {
  #nextMessageIndex = 0;
  #pendingMessages = new Map();

  constructor(onmessage) {
    this.__NATIVE_CHANNEL_MARKER__ = true;
    this.onmessage = typeof onmessage === 'function' ? onmessage : () => {};
    this.id = transformCallback((data) => this.#receive(data), false);
  }

  #receive({ message, id }) {
    if (id < this.#nextMessageIndex) return;
    this.#pendingMessages.set(id, message);
    while (this.#pendingMessages.has(this.#nextMessageIndex)) {
      const next = this.#pendingMessages.get(this.#nextMessageIndex);
      this.#pendingMessages.delete(this.#nextMessageIndex);
      this.#nextMessageIndex += 1;
      // A failing handler must not hold back the messages after it.
      try {
        this.onmessage(next);
      } catch (reason) {
        console.error(reason);
      }
    }
  }

  [SERIALIZE_TO_IPC_FN]() {
    return `__CHANNEL__:${this.id}`;
  }

  toJSON() {
    return this[SERIALIZE_TO_IPC_FN]();
  }
}

// A native object held for the page under a resource id; only `close` frees it.
export class Resource {
  #rid;

  constructor(rid) {
    this.#rid = rid;
  }

  get rid() {
    return this.#rid;
  }

  async close() {
    return invoke('plugin:resources|close', { rid: this.rid });
  }
}

export class PluginListener {
  constructor(plugin, event, channelId) {
    this.plugin = plugin;
    this.event = event;
    this.channelId = channelId;
  }

  async unregister() {
    return invoke(`plugin:${this.plugin}|remove_listener`, { event: this.event, channelId: this.channelId });
  }
}

export async function addPluginListener(plugin, event, callback) {
  const handler = new Channel(callback);
  await invoke(`plugin:${plugin}|registerListener`, { event, handler });
  return new PluginListener(plugin, event, handler.id);
}

export async function checkPermissions(plugin) {
  return invoke(`plugin:${plugin}|check_permissions`);
}

export async function requestPermissions(plugin) {
  return invoke(`plugin:${plugin}|request_permissions`);
}

export { invoke };

export default namespace({
  Channel,
  PluginListener,
  Resource,
  SERIALIZE_TO_IPC_FN,
  addPluginListener,
  checkPermissions,
  convertFileSrc,
  invoke,
  isNativeApp,
  requestPermissions,
  transformCallback,
});
