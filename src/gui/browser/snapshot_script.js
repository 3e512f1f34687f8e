// Injected into every frame of the shown page (its own script world, at document creation).
// Each frame keeps a description of its elements and the last tree each child frame reported;
// children post their subtree to their parent, so the main frame holds the whole page.
// window.__cheyuSnapshot.refresh() starts a new round (values are read again in every frame);
// window.__cheyuSnapshot.take(round) returns the tree as JSON, "settled" once every frame has
// answered that round. Messages carry a private mark and are taken only from the expected
// window (a child from frames[i], a refresh from the parent), since the page sees them too.
(function () {
  'use strict';
  if (window.__cheyuSnapshot) return;
  var MARK = '__cheyuSnapshot1';
  var TEXT_LIMIT = 1024;
  var round = 0;
  var own = null;
  var children = {};

  var PROPS = ['id', 'name', 'className', 'tagName', 'type', 'value', 'src', 'href', 'title',
               'alt', 'text', 'checked', 'disabled', 'selectedIndex'];

  function describe(el) {
    var p = {};
    var seen = {};
    PROPS.forEach(function (n) {
      var v;
      try { v = el[n]; } catch (e) { return; }
      if (v === undefined || v === null) return;
      if (typeof v === 'object') {
        if (n === 'className' && typeof v.baseVal === 'string') v = v.baseVal;  // SVG
        else return;  // e.g. a form's "id" that names one of its inputs
      }
      if (typeof v === 'function') return;
      if (n === 'text' && typeof v === 'string' && v.length > TEXT_LIMIT) return;  // scripts
      p[n] = v;
      seen[n.toLowerCase()] = true;
    });
    // Short texts of elements without child elements (labels, buttons, cells, options).
    if (!el.firstElementChild) {
      try {
        var t = el.innerText;
        if (typeof t === 'string' && t.length <= TEXT_LIMIT) p.innerText = t;
        var h = el.innerHTML;
        if (typeof h === 'string' && h.length <= TEXT_LIMIT) p.innerHTML = h;
      } catch (e) { /* leave them out */ }
    }
    if (el.attributes) {
      for (var i = 0; i < el.attributes.length; i++) {
        var a = el.attributes[i];
        var k = a.name.toLowerCase();
        if (!seen[k] && !(k in p)) p[k] = a.value;
      }
    }
    var d = { tag: el.tagName, props: p };
    if (el instanceof HTMLSelectElement) {
      d.selectedIndex = el.selectedIndex;
      d.options = [];
      for (var j = 0; j < el.options.length; j++) {
        d.options.push({ text: el.options[j].text, value: el.options[j].value });
      }
    }
    return d;
  }

  function collect(doc) {
    var out = [];
    var all = doc.getElementsByTagName('*');
    for (var i = 0; i < all.length; i++) out.push(describe(all[i]));
    return out;
  }

  function direct(i) {
    try { return !!window.frames[i].document; } catch (e) { return false; }
  }

  // A same-origin frame whose script has not reported: described from here.
  function inlineTree(win) {
    var frames = [];
    for (var i = 0; i < win.frames.length; i++) {
      var child = null;
      try { child = inlineTree(win.frames[i]); } catch (e) { child = null; }
      frames.push(child ? { index: i, direct: !!child, document: child } : { index: i, direct: false });
    }
    return { url: win.location.href, round: round, frameCount: win.frames.length,
             elements: collect(win.document), frames: frames };
  }

  function tree() {
    var frames = [];
    var n = window.frames.length;
    for (var i = 0; i < n; i++) {
      var d = direct(i);
      var c = children[i];
      if ((!c || c.round !== round) && d) {
        try { c = inlineTree(window.frames[i]); } catch (e) { /* keep what was reported */ }
      }
      frames.push(c ? { index: i, direct: d, document: c } : { index: i, direct: d });
    }
    return { url: location.href, round: round, frameCount: n,
             elements: own || collect(document), frames: frames };
  }

  function settled(t) {
    if (t.round !== round || t.frames.length !== t.frameCount) return false;
    for (var i = 0; i < t.frames.length; i++) {
      var d = t.frames[i].document;
      if (!d || d.round !== round || !settled(d)) return false;
    }
    return true;
  }

  function report() {
    if (window.parent === window) return;
    var m = { tree: tree(), round: round };
    m[MARK] = 'tree';
    window.parent.postMessage(m, '*');
  }

  function ask(i) {
    var m = { round: round };
    m[MARK] = 'refresh';
    try { window.frames[i].postMessage(m, '*'); } catch (e) { /* frame went away */ }
  }

  function start(r) {
    round = r;
    own = collect(document);
    for (var i = 0; i < window.frames.length; i++) ask(i);
    report();
  }

  // A child's report is page data: a frame of another origin can post anything with the mark
  // (cycles, values JSON cannot write, shared parts). Only a tree of the expected fields and
  // plain values is copied; whatever else is dropped, so such a frame loses its own subtree
  // at most and the page can always be read.
  var MAX_FRAME_DEPTH = 32;

  function plainValue(v) {
    return typeof v === 'string' || typeof v === 'boolean' ||
           (typeof v === 'number' && isFinite(v));
  }

  function plainElement(e) {
    if (!e || typeof e !== 'object' || typeof e.tag !== 'string' || !e.props ||
        typeof e.props !== 'object') {
      return null;
    }
    var props = {};
    var keys = Object.keys(e.props);
    for (var i = 0; i < keys.length; i++) {
      var v = e.props[keys[i]];
      if (keys[i] !== '__proto__' && plainValue(v)) props[keys[i]] = v;
    }
    var d = { tag: e.tag, props: props };
    if (typeof e.selectedIndex === 'number' && isFinite(e.selectedIndex)) {
      d.selectedIndex = e.selectedIndex;
    }
    if (Array.isArray(e.options)) {
      d.options = [];
      for (var j = 0; j < e.options.length; j++) {
        var o = e.options[j];
        if (o && typeof o === 'object' && typeof o.text === 'string' &&
            typeof o.value === 'string') {
          d.options.push({ text: o.text, value: o.value });
        }
      }
    }
    return d;
  }

  // `seen` holds every object taken so far: a part met twice (a cycle) is dropped.
  function plainTree(t, depth, seen) {
    if (!t || typeof t !== 'object' || depth > MAX_FRAME_DEPTH || seen.has(t)) return null;
    seen.add(t);
    if (typeof t.url !== 'string' || typeof t.round !== 'number' ||
        typeof t.frameCount !== 'number' || !Array.isArray(t.elements) ||
        !Array.isArray(t.frames)) {
      return null;
    }
    var out = { url: t.url, round: t.round, frameCount: t.frameCount, elements: [], frames: [] };
    for (var i = 0; i < t.elements.length; i++) {
      var e = plainElement(t.elements[i]);
      if (e) out.elements.push(e);
    }
    for (var k = 0; k < t.frames.length; k++) {
      var f = t.frames[k];
      if (!f || typeof f !== 'object' || seen.has(f) || typeof f.index !== 'number') continue;
      seen.add(f);
      var c = { index: f.index, direct: f.direct === true };
      var doc = plainTree(f.document, depth + 1, seen);
      if (doc) c.document = doc;
      out.frames.push(c);
    }
    return out;
  }

  function childIndex(source) {
    for (var i = 0; i < window.frames.length; i++) {
      if (window.frames[i] === source) return i;
    }
    return -1;
  }

  window.addEventListener('message', function (e) {
    var m = e.data;
    if (!m || typeof m !== 'object' || !m[MARK]) return;
    if (m[MARK] === 'refresh') {
      if (window.parent === window || e.source !== window.parent) return;
      if (typeof m.round === 'number') start(m.round);
    } else if (m[MARK] === 'tree') {
      var i = childIndex(e.source);
      if (i < 0) return;
      var t = null;
      try { t = plainTree(m.tree, 0, new Set()); } catch (err) { t = null; }
      if (!t) return;
      children[i] = t;
      if (t.round !== round) ask(i);  // a frame loaded since the round began
      report();
    }
  }, true);

  function loaded() { own = collect(document); report(); }
  document.addEventListener('DOMContentLoaded', loaded);
  window.addEventListener('load', loaded);

  window.__cheyuSnapshot = {
    refresh: function () { start(round + 1); return round; },
    take: function (r) {
      if (r === round) own = collect(document);
      var t = tree();
      t.settled = r === round && settled(t);
      return JSON.stringify(t);
    }
  };
})();
