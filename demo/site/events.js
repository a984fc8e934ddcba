// @ts-check
// Events: this window's resize and focus events shown as they come, and a round trip through
// the event system (listen to an event, emit it, receive the payload back).
(() => {
  const api = window.__NATIVE__;
  if (api) {
    const current = api.window.getCurrentWindow();
    current.onResized((event) =>
      show('event-resize', `${event.payload.width} × ${event.payload.height} (physical pixels)`));
    current.onFocusChanged((event) => show('event-focus', event.payload ? 'focused' : 'not focused'));
  }
  let sent = 0;

  // Resolves to the payload heard back, or rejects after five seconds of silence.
  const roundTrip = () =>
    tourCall('events', "event.once('tour://ping', …); event.emit('tour://ping', { n })", async (api) => {
      sent += 1;
      const heard = new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error('no event within 5 s')), 5000);
        api.event
          .once('tour://ping', (event) => {
            clearTimeout(timer);
            resolve(event.payload);
          })
          .then(() => api.event.emit('tour://ping', { n: sent }))
          .catch(reject);
      });
      return heard;
    });

  onClick('event-ping', roundTrip);
  tourStep('events', roundTrip, true);
})();
