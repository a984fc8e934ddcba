// The page side of the event system: the listener records the native side registers for this
// page, and the dispatcher it calls for every emission that has listeners here.
(function () {
  const kListeners = '__internal_unstable_listeners_object_id__';

  function defineOnWindow(name, value) {
    Object.defineProperty(window, name, { value, writable: false, configurable: false });
  }

  // Per event name, an object from event id to { target, handler }. Without prototypes, so that
  // event names such as "__proto__" or "constructor" are ordinary keys.
  defineOnWindow(kListeners, Object.create(null));

  function addListener(event, eventId, target, handlerId) {
    const listeners = window[kListeners];
    const records = listeners[event] || (listeners[event] = Object.create(null));
    Object.defineProperty(records, eventId, {
      value: { target, handler: window['_' + handlerId] },
      enumerable: true,
      configurable: true,
    });
  }

  function removeListener(event, eventId) {
    const records = window[kListeners][event];
    if (records) delete records[eventId];
  }

  function dispatch(eventData, eventIds) {
    const records = window[kListeners][eventData.event];
    if (!records) return;
    eventIds.forEach((id) => {
      const record = records[id];
      if (!record || typeof record.handler !== 'function') return;
      // Each handler gets an event object of its own: one that keeps it, or reads `id` after an
      // await, must not see the id of the listener called after it. A failing handler must not
      // keep the event from the others.
      try {
        record.handler({ event: eventData.event, payload: eventData.payload, id });
      } catch (reason) {
        console.error(reason);
      }
    });
  }

  defineOnWindow('__internal_unstable_listeners_add__', addListener);
  defineOnWindow('__internal_unstable_listeners_remove__', removeListener);
  defineOnWindow('__internal_unstable_listeners_function_id__', dispatch);
})();
